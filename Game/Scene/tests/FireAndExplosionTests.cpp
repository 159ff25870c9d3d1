// Blasts and fires in a loaded level of the play fixture: the blast's growth, its trigger and its
// pool, what it touches, fires lit on oil puddles with their phases, the shared loop and heat
// ripple, burning critters, and the remains of chopped and burned critters.
#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Effects/FullscreenFX.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BombStationary2.h"
#include "Game/Scene/Play/Button2.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Fire2.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/OilDrum2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// A level without objects, so the fires, blasts and critters that a test counts are the ones it
// made itself.
const char* const kEmptyLevel = "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                "<Name>Blasts</Name><ListAllObjects /></Level>";

// The tests count through shared state: the pools of the level's prefabs and the static list,
// count, loop and ripple of Fire2. Each starts from a newly loaded empty level, and most
// expectations compare with a count taken just before the step under test.
class FireAndExplosions : public SceneTesting::PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test's body, so the tests use
        // the sound manager and the prefabs without checking them again.
        ASSERT_NE(SoundManager::Instance, nullptr);
        // Only the two loop clips are supplied: the one for the fires and the one for the halves
        // of chopped critters.
        SoundManager::Instance->AllSounds = m_Clips.Array({SceneNames::kFireLoopSound, SceneNames::kBleedingLoopSound});
        ASSERT_TRUE(LoadRecord(ReadLevel(kEmptyLevel)));
        ASSERT_NE(LevelPrefabs::Instance, nullptr);
    }

    SceneTesting::SceneClips m_Clips;

    // Counts the instances waiting in a prefab's pool: one taken lowers it by 1, one returned
    // raises it by 1. The prefab has to have a pool, since the lookup's result is used unchecked.
    static int32_t Idle(GameObject* prefab)
    {
        return (*LevelPrefabs::PoolDictionary->Find(prefab))->Instances->Count();
    }

    static float Step() { return VorlaEngine::Time::get_fixedDeltaTime(); }

    // An oil puddle as the decal manager lays one: a round trigger on the puddles' layer.
    static VorlaEngine::CircleCollider2D* Puddle(float x, float y)
    {
        GameObject* object = NewObject("Puddle");
        object->set_layer(Fire2::kOilPuddleLayer);
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        // A fire that burns out switches off the puddle's sprite as well as its collider, and the
        // tests read both, so the puddle needs a renderer.
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        auto* circle = object->AddComponent<VorlaEngine::CircleCollider2D>();
        circle->set_radius(16.0f);
        circle->set_isTrigger(true);
        return circle;
    }

    // A critter of the level's prefab, placed and awake.
    static Critter2* NewCritter(float x, float y)
    {
        auto* object = static_cast<GameObject*>(Object::Instantiate(
            (*LevelPrefabs::Instance->Critters)[0], Vector3(x, y, 0.0f), VorlaEngine::Quaternion::identity()));
        // Under the level's container the critter belongs to the loaded level, like the objects a
        // level record places.
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        object->SetActive(true);
        return object->GetComponent<Critter2>();
    }

    // Null stands for no fire and also for more than one, so a non-null result proves that exactly
    // one fire burns.
    static Fire2* OnlyFire()
    {
        return Fire2::Fires != nullptr && Fire2::Fires->Count() == 1 ? (*Fire2::Fires)[0] : nullptr;
    }
};

TEST_F(FireAndExplosions, ALethalBlastGrowsAtItsRateAndItsTriggerIsOffTwoStepsAfterItsFullRadius)
{
    GameObject* object = Explosion2::Create(Vector3(640.0f, 360.0f, 0.0f), false, 1.0f);
    ASSERT_NE(object, nullptr);
    auto* blast = object->GetComponent<Explosion2>();
    auto* trigger = object->GetComponent<VorlaEngine::CircleCollider2D>();
    // Particles outliving the blast keep it in the scene.
    GameObject* sparks = NewObject("Sparks");
    sparks->get_transform()->set_parent(object->get_transform());
    auto* system = sparks->AddComponent<VorlaEngine::ParticleSystem>();
    system->Emit(Vector3(640.0f, 360.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 1.0f, 2.0f,
                 VorlaEngine::Color32(255, 255, 255, 255));
    // Awake is run by hand once the sparks hang under the blast. The checks after it expect a
    // blast at its very start: in place, with its trigger on and a radius of about zero.
    blast->Awake();
    EXPECT_EQ(object->get_transform()->get_position().x, 640.0f);
    EXPECT_TRUE(trigger->get_enabled());
    EXPECT_LE(trigger->get_radius(), 1e-3f);

    const float step = Step();
    // Rounds up, because the step that passes the full radius still counts. With a radius of 100,
    // a growth of 600 a second and a step of 0.02 s, for example, each step adds 12, 100 / 12 is
    // 8.33 and the blast needs 9 steps.
    const int32_t stepsToFull = int32_t(std::ceil(blast->MaxRadius / (blast->GrowthPerSecond * step)));
    int32_t steps = 0;
    float lastRadius = 0.0f;
    // No frame runs inside the loop, so each call is one growth step. The bound of 100 ends the
    // loop if the radius stops growing, and the count check after it then fails.
    while (trigger->get_radius() < blast->MaxRadius && steps < 100)
    {
        blast->FixedUpdate();
        ++steps;
        // The last step is cut off at the full radius and may add less than the others, so only
        // steps that end below it are compared with the rate.
        if (trigger->get_radius() < blast->MaxRadius)
        {
            EXPECT_NEAR(trigger->get_radius() - lastRadius, blast->GrowthPerSecond * step, 1e-3f);
        }
        lastRadius = trigger->get_radius();
    }
    EXPECT_EQ(steps, stepsToFull);
    EXPECT_EQ(trigger->get_radius(), blast->MaxRadius) << "held at its full radius";
    EXPECT_TRUE(trigger->get_enabled()) << "still on when it passes its radius";
    // Turns two physics steps into frames at 60 a second, rounded up with one to spare. A step of
    // 0.02 s gives 2.4, so 3 + 1 = 4 frames.
    RunFrames(int32_t(std::ceil(2.0f * step * 60.0f)) + 1);
    EXPECT_FALSE(trigger->get_enabled()) << "off two steps later";
    EXPECT_TRUE(object->get_activeInHierarchy()) << "staying, invisible, while its particles live";
    EXPECT_LE(blast->flashColor.a, 0.0f);

    // Read while the blast is still out of its pool, so its return shows as one more.
    const int32_t idle = Idle(LevelPrefabs::Instance->Explosion);
    // Clears the blast's own systems along with the added sparks; a live particle in any of them
    // would keep the object in the scene.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* all =
        object->GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        (*all)[i]->Clear();
    }
    RunFrames(3);
    EXPECT_FALSE(object->get_activeInHierarchy());
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle + 1) << "back in its pool with its last particle";
}

// A blast shows: its flash starts opaque and its three fans send out their fireball, smoke and sparks
// at once, all of which have died by the time it is back in its pool.
TEST_F(FireAndExplosions, ABlastFlashesAndSendsItsFireballSmokeAndSparksAllRound)
{
    GameObject* object = Explosion2::Create(Vector3(640.0f, 360.0f, 0.0f), false, 1.0f);
    ASSERT_NE(object, nullptr);
    auto* blast = object->GetComponent<Explosion2>();
    ASSERT_TRUE(Object::op_Implicit(blast->Renderer));
    EXPECT_FLOAT_EQ(blast->Renderer->get_color().a, 1.0f);
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
        object->GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    ASSERT_EQ(systems->Length(), 3);
    // The particles are counted before any frame runs, so all 36 have to be sent by Create itself.
    int32_t sent = 0;
    for (int32_t i = 0; i < systems->Length(); ++i)
    {
        sent += (*systems)[i]->get_particleCount();
    }
    EXPECT_EQ(sent, 12 + 8 + 16);
    const int32_t idle = Idle(LevelPrefabs::Instance->Explosion);
    // 90 frames are 1.5 s, by which time the flash and all the particles have to be over.
    RunFrames(90);
    EXPECT_FALSE(object->get_activeInHierarchy());
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle + 1);
}

TEST_F(FireAndExplosions, ABlastTellsOnlyExplosiveObjectsAndLightsAPuddleOnce)
{
    auto* blast = Explosion2::Create(Vector3(640.0f, 360.0f, 0.0f), false, 1.0f)->GetComponent<Explosion2>();
    auto* second = Explosion2::Create(Vector3(600.0f, 360.0f, 0.0f), false, 1.0f)->GetComponent<Explosion2>();

    Critter2* critter = NewCritter(640.0f, 400.0f);
    RunFrames(1);
    // The handler is called directly, so what a blast tells is tested apart from how far it
    // reaches. The puddle lit further down lies about 247 units from the first blast.
    blast->OnTriggerEnter2D(critter->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_TRUE(critter->Dead) << "an explosive object handles the blast";

    // A level object that is not explosive is left alone, even on the puddles' layer.
    VorlaEngine::CircleCollider2D* inert = Puddle(300.0f, 300.0f);
    inert->get_gameObject()->AddComponent<LevelObject2>();
    blast->OnTriggerEnter2D(inert);
    EXPECT_EQ(Fire2::Active, 0.0f);

    VorlaEngine::CircleCollider2D* oil = Puddle(400.0f, 300.0f);
    blast->OnTriggerEnter2D(oil);
    // The second blast meets a puddle that already burns. A second fire on it would make OnlyFire
    // return null and raise the active count to 2.
    second->OnTriggerEnter2D(oil);
    ASSERT_NE(OnlyFire(), nullptr) << "two blasts light one fire";
    EXPECT_EQ(Fire2::Active, 1.0f);
    EXPECT_EQ(OnlyFire()->OilPuddleCollider, oil);
    EXPECT_EQ(OnlyFire()->get_transform()->get_position().x, 400.0f);
}

TEST_F(FireAndExplosions, ThroughThePhysicsABlastKillsTheCritterItReachesAndSparesOneOutOfReach)
{
    Critter2* near = NewCritter(600.0f, 400.0f);
    Critter2* far = NewCritter(900.0f, 400.0f);
    // Without gravity the critters stay at their distances from the blast at x 660: 60 units for
    // the near one and 240 for the far one.
    near->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    far->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    RunFrames(2);
    ASSERT_NE(Explosion2::Create(Vector3(660.0f, 400.0f, 0.0f), false, 1.0f), nullptr);
    StepFor(0.5f);
    EXPECT_TRUE(near->Dead);
    EXPECT_FALSE(far->Dead);
}

TEST_F(FireAndExplosions, AHarmlessBlastStillMarksShakesAndSounds)
{
    // The game camera carries the shake.
    auto* shake = m_Scene.camera->GetComponent<CamShake2>();
    ASSERT_NE(shake, nullptr);
    ASSERT_EQ(CamShake2::Instance, shake);
    VorlaEngine::Transform* camera = m_Scene.camera->get_transform();
    // The resting position, sound count and free decals are read before the blast, since Create
    // itself starts the shake, plays the sound and lays the mark.
    const Vector3 rest = camera->get_position();
    const int32_t sounds = SoundManager::Instance->OnceCount;
    const int32_t decals = DecalManager2::Instance->PoolNoColliders->Count();
    GameObject* object = Explosion2::Create(Vector3(640.0f, 360.0f, 0.0f), true, 1.0f);
    ASSERT_NE(object, nullptr);
    auto* blast = object->GetComponent<Explosion2>();
    EXPECT_TRUE(blast->NonLethal);
    EXPECT_FALSE(object->GetComponent<VorlaEngine::CircleCollider2D>()->get_enabled()) << "its trigger never turns on";
    // One decal fewer in the pool means that one mark was laid.
    EXPECT_EQ(DecalManager2::Instance->PoolNoColliders->Count(), decals - 1);
    EXPECT_GT(shake->timer, 0.0f);
    EXPECT_EQ(SoundManager::Instance->OnceCount, sounds + 1);
    RunFrames(1);
    EXPECT_NE(camera->get_position(), rest) << "shaken";
    StepFor(shake->Duration + 0.1f);
    EXPECT_EQ(camera->get_position(), rest) << "and back where play shows the level";
}

TEST_F(FireAndExplosions, TheThirtyThirdLethalBlastAtOnceIsRefused)
{
    std::vector<GameObject*> blasts;
    // No frame runs between the calls, so no blast can finish and go back; the 32 taken here empty
    // the lethal pool and the next request gets null.
    for (int32_t i = 0; i < 32; ++i)
    {
        blasts.push_back(Explosion2::Create(Vector3(100.0f + float(i), 100.0f, 0.0f), false, 1.0f));
        ASSERT_NE(blasts.back(), nullptr) << i;
    }
    EXPECT_EQ(Explosion2::Create(Vector3(100.0f, 100.0f, 0.0f), false, 1.0f), nullptr);
    for (size_t i = 0; i < blasts.size(); ++i)
    {
        // Compares each pair once, 32 * 31 / 2 = 496 pairs, because a pool that handed out a busy
        // blast would still return non-null objects.
        for (size_t j = i + 1; j < blasts.size(); ++j)
        {
            ASSERT_NE(blasts[i], blasts[j]) << "no blast handed out twice";
        }
    }
    EXPECT_NE(Explosion2::Create(Vector3(100.0f, 100.0f, 0.0f), true, 1.0f), nullptr) << "the harmless pool is apart";
}

TEST_F(FireAndExplosions, APuddleFireGrowsBurnsDiesDownAndTakesThePuddleAway)
{
    struct Case
    {
        const char* what;
        bool instant;
        float life;
    };

    // A fire lit by a blast lives 18 - 14.67 = 3.33 s less than one that spread from another fire.
    const Case cases[] = {{"spread from a fire", false, 18.0f}, {"lit by a blast", true, 14.67f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both cases use the same spot. That works because the first puddle's collider is off and
        // the list of fires is empty by the time the second case starts, which the end of the loop
        // checks.
        VorlaEngine::CircleCollider2D* oil = Puddle(500.0f, 300.0f);
        Fire2::CreateFireFromOilPuddle(oil, c.instant);
        Fire2* fire = OnlyFire();
        ASSERT_NE(fire, nullptr);
        const int32_t idle = Idle(LevelPrefabs::Instance->FireNew);
        // The life is held between two looks, 0.5 s before its end and 0.1 s after it. For 18 s
        // these are 17.5 s, still burning but already smaller, and 18.1 s, back in the pool.
        StepFor(c.life - 0.5f);
        EXPECT_TRUE(fire->get_gameObject()->get_activeInHierarchy());
        EXPECT_LT(fire->get_transform()->get_localScale().x, 1.0f) << "dying down";
        EXPECT_TRUE(oil->get_enabled());
        StepFor(0.6f);
        EXPECT_FALSE(fire->get_gameObject()->get_activeInHierarchy());
        EXPECT_EQ(Idle(LevelPrefabs::Instance->FireNew), idle + 1);
        EXPECT_FALSE(oil->get_enabled()) << "the puddle is gone";
        EXPECT_FALSE(oil->GetComponent<VorlaEngine::SpriteRenderer>()->get_enabled());
        EXPECT_EQ(Fire2::Fires->Count(), 0);
        EXPECT_EQ(Fire2::Active, 0.0f);
    }
}

TEST_F(FireAndExplosions, FireSpreadsToATouchingPuddleAndAnEmptyPoolLeavesPuddlesUnlit)
{
    VorlaEngine::CircleCollider2D* first = Puddle(200.0f, 300.0f);
    Fire2::CreateFireFromOilPuddle(first, false);
    Fire2* fire = OnlyFire();
    ASSERT_NE(fire, nullptr);
    // The puddles lie 30 apart with radii of 16 each, so they overlap by 2. The touch is reported
    // by hand, which lets the count be read without running a frame.
    fire->OnTriggerEnter2D(Puddle(230.0f, 300.0f));
    EXPECT_EQ(Fire2::Fires->Count(), 2);
    fire->OnTriggerEnter2D(first);
    EXPECT_EQ(Fire2::Fires->Count(), 2) << "a burning puddle is not lit again";

    // Two fires burn already and the loop asks for 159 more, 161 in all. The pool holds 160, so
    // the last request finds it empty and has to leave the list and the count alone.
    for (int32_t i = 2; i < 161; ++i)
    {
        Fire2::CreateFireFromOilPuddle(Puddle(float(i), 100.0f), false);
    }
    EXPECT_EQ(Fire2::Fires->Count(), 160);
    EXPECT_EQ(Fire2::Active, 160.0f) << "the 161st puddle stays unlit";
}

TEST_F(FireAndExplosions, TheLoopAndHeatRippleFollowTheNumberOfFires)
{
    ASSERT_NE(Fire2::FXCam, nullptr);

    struct Case
    {
        int32_t fires;
        float volume;
    };

    // The loudness is the number of fires divided by 8, held at 1, times the player's sound
    // volume: 1 / 8 = 0.125, 4 / 8 = 0.5, 8 / 8 = 1, and 10 fires are no louder than 8.
    const Case cases[] = {{1, 0.125f}, {4, 0.5f}, {8, 1.0f}, {10, 1.0f}};
    std::vector<VorlaEngine::CircleCollider2D*> puddles;
    for (const Case& c : cases)
    {
        // The puddles carry over from case to case, so each case adds only the missing ones: 1,
        // then 3, 4 and 2 more.
        while (int32_t(puddles.size()) < c.fires)
        {
            // Puddles 40 apart with radii of 16 do not touch, so no fire can spread and upset the
            // count.
            puddles.push_back(Puddle(100.0f + 40.0f * float(puddles.size()), 500.0f));
            Fire2::CreateFireFromOilPuddle(puddles.back(), false);
        }
        ASSERT_NE(Fire2::sfx, nullptr);
        EXPECT_FLOAT_EQ(Fire2::sfx->get_volume(), c.volume * SoundManager::Instance->SoundVolume) << c.fires;
        EXPECT_TRUE(Fire2::FXCam->get_enabled());
    }
    // Kill takes the fire out of the list, so the first entry is a new one each time round and the
    // loop ends when the list is empty.
    while (Fire2::Fires->Count() > 0)
    {
        (*Fire2::Fires)[0]->Kill();
    }
    EXPECT_EQ(Fire2::sfx->get_volume(), 0.0f);
    EXPECT_FALSE(Fire2::FXCam->get_enabled());
}

TEST_F(FireAndExplosions, APlacedFireNeverBurnsOutAndALevelChangeCountsFromNothing)
{
    auto* object = static_cast<GameObject*>(Object::Instantiate(
        LevelPrefabs::Instance->Fire, Vector3(300.0f, 300.0f, 0.0f), VorlaEngine::Quaternion::identity()));
    object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
    RunFrames(1);
    auto* fire = object->GetComponent<Fire2>();
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->Permanent);
    EXPECT_EQ(Fire2::Active, 1.0f);
    ASSERT_NE(fire->ToLevelObject(), nullptr);
    EXPECT_EQ(fire->ToLevelObject()->Kind, Game::LevelObjectKind::FireStarter);
    // 30 s is well past the 18 s after which a puddle's fire is gone.
    StepFor(30.0f);
    EXPECT_TRUE(object->get_activeInHierarchy());
    EXPECT_EQ(Fire2::Active, 1.0f);
    // The loop's source is kept to compare it after the level change, because the static pointer
    // is replaced by then.
    VorlaEngine::AudioSource* loop = Fire2::sfx;
    ASSERT_NE(loop, nullptr);

    // Fires and Active are static and outlive the level, so loading has to reset them. A leftover
    // count would make the new level's loop too loud and keep the ripple on with no fire burning.
    ASSERT_TRUE(LoadRecord(ReadLevel(kEmptyLevel)));
    EXPECT_EQ(Fire2::Active, 0.0f);
    EXPECT_EQ(Fire2::Fires->Count(), 0);
    Fire2::CreateFireFromOilPuddle(Puddle(100.0f, 100.0f), false);
    EXPECT_EQ(Fire2::Active, 1.0f);
    EXPECT_NE(Fire2::sfx, loop) << "the new level has its own loop";
    // The pointer itself is not null; the conversion gives false because the engine object behind
    // it has been destroyed.
    EXPECT_FALSE(Object::op_Implicit(loop)) << "the old one went with its level";
}

TEST_F(FireAndExplosions, FlamesDestroyedWithTheirBodyTakeTheirShareOfTheLoopAndTheRippleAway)
{
    ASSERT_NE(Fire2::FXCam, nullptr);
    Fire2::CreateFireFromOilPuddle(Puddle(600.0f, 300.0f), false);
    Critter2* critter = NewCritter(900.0f, 300.0f);
    auto* flames = static_cast<GameObject*>(Object::Instantiate(
        LevelPrefabs::Instance->FireCritter, Vector3(900.0f, 300.0f, 0.0f), VorlaEngine::Quaternion::identity()));
    // The flames hang under the critter, so they go when it is destroyed and nobody calls Kill on
    // them. Their share of the count has to be given back on that path too.
    flames->get_transform()->set_parent(critter->get_transform());
    RunFrames(1);
    EXPECT_EQ(Fire2::Active, 2.0f);
    EXPECT_EQ(Fire2::Fires->Count(), 2);

    Object::Destroy(critter->get_gameObject());
    // Destroy takes effect at the end of the frame, so the count is read only after one has run.
    RunFrames(1);
    EXPECT_EQ(Fire2::Active, 1.0f) << "the puddle still burns";
    EXPECT_EQ(Fire2::Fires->Count(), 1);
    EXPECT_TRUE(Fire2::FXCam->get_enabled());
    OnlyFire()->Kill();
    EXPECT_EQ(Fire2::Active, 0.0f);
    EXPECT_FALSE(Fire2::FXCam->get_enabled()) << "no fire is left to ripple the air";
}

TEST_F(FireAndExplosions, ACritterInFireReddensAndBurnsButABlackOneAndTheBossKeepTheirLooks)
{
    Fire2::CreateFireFromOilPuddle(Puddle(600.0f, 300.0f), false);
    Fire2* fire = OnlyFire();
    ASSERT_NE(fire, nullptr);
    Critter2* red = NewCritter(600.0f, 300.0f);
    Critter2* black = NewCritter(700.0f, 300.0f);
    RunFrames(1);
    black->Renderer->set_color(Color(0.0f, 0.0f, 0.0f, 1.0f));
    auto* boss = NewObject("Boss");
    boss->set_layer(Fire2::kCritterLayer);
    auto* bossObject = boss->AddComponent<LevelObject2>();
    boss->AddComponent<HateBot2>();
    auto* bossCollider = boss->AddComponent<VorlaEngine::BoxCollider2D>();
    // The boss is explosive and has health on the critters' layer, just as a critter has, so that
    // only its HateBot2 component can be what spares it.
    bossObject->IsExplosive = true;
    bossObject->HP = 1.0f;

    // The number of physics steps in 2.5 s, rounded to the nearest because the division need not
    // come out whole. A step of 0.02 s gives 125 calls.
    const int32_t steps = int32_t(std::lround(2.5f / Step()));
    for (int32_t i = 0; i < steps; ++i)
    {
        fire->OnTriggerStay2D(red->GetComponent<VorlaEngine::Collider2D>());
        fire->OnTriggerStay2D(black->GetComponent<VorlaEngine::Collider2D>());
        fire->OnTriggerStay2D(bossCollider);
    }
    // Fire takes 0.2 of health a second: 2.5 s cost 0.5, and full health lasts about 5 s. The
    // black critter burns at the same rate; only its colour is left alone.
    EXPECT_NEAR(red->HP, 0.5f, 1e-3f);
    EXPECT_NEAR(black->HP, 0.5f, 1e-3f);
    // Green follows health while red stays at 1, so a critter at half health is half way to pure
    // red.
    EXPECT_NEAR(red->Renderer->get_color().g, 0.5f, 1e-3f) << "half red at half health";
    EXPECT_FLOAT_EQ(red->Renderer->get_color().r, 1.0f);
    EXPECT_EQ(black->Renderer->get_color(), Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(bossObject->HP, 1.0f) << "the boss never burns";
    // The second half of the health needs the same number of calls. The five extra ones go past
    // zero, where health has to stop at exactly 0 and not turn negative.
    for (int32_t i = 0; i < steps + 5; ++i)
    {
        fire->OnTriggerStay2D(red->GetComponent<VorlaEngine::Collider2D>());
    }
    EXPECT_EQ(red->HP, 0.0f);
    RunFrames(2);
    EXPECT_TRUE(red->Dead);
    EXPECT_TRUE(red->IsOnFire) << "burned after about five seconds in the fire";
}

// Through the physics, as a level places it: a critter standing in a fire starter's flames loses
// health, one beside them keeps it. The critter's animation clips write its sprite's colour every
// frame, which hid the reddening: in a level critters walked through the flames looking unharmed.
TEST_F(FireAndExplosions, ThroughThePhysicsAPlacedFireBurnsTheCritterInItsFlamesAndItsTintOutlastsItsClip)
{
    auto* object = static_cast<GameObject*>(Object::Instantiate(
        LevelPrefabs::Instance->Fire, Vector3(300.0f, 300.0f, 0.0f), VorlaEngine::Quaternion::identity()));
    object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
    object->SetActive(true);
    RunFrames(1);
    auto* trigger = object->GetComponent<VorlaEngine::BoxCollider2D>();
    ASSERT_NE(trigger, nullptr);
    // The trigger's middle is the object's position plus the collider's offset, which needs no
    // turning because the fire is placed without rotation. The critter is put right there.
    const Vector2 middle = Vector2(300.0f, 300.0f) + trigger->get_offset();
    Critter2* inside = NewCritter(middle.x, middle.y);
    Critter2* beside = NewCritter(middle.x + 300.0f, middle.y);
    for (Critter2* critter : {inside, beside})
    {
        // Without gravity neither critter falls, so one stays in the flames and the other 300
        // units beside them.
        critter->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    }
    StepFor(1.0f);
    // One second at 0.2 a second leaves about 0.8. The margin of 0.1 either way allows for when
    // the first contact is reported.
    EXPECT_LT(inside->HP, 0.9f);
    EXPECT_GT(inside->HP, 0.7f);
    EXPECT_EQ(beside->HP, 1.0f);

    // Out of the flames, then a clip's write, as the walk and fall clips make each frame (the test's
    // write stands for the clips', so the animators rest).
    inside->get_transform()->set_position(Vector3(middle.x - 300.0f, middle.y, 0.0f));
    for (Critter2* critter : {inside, beside})
    {
        critter->Animator->set_enabled(false);
    }
    RunFrames(2);
    // Read after two frames outside the flames, so the later comparison shows that the burning has
    // stopped and the tint follows the health that remains.
    const float health = inside->HP;
    for (Critter2* critter : {inside, beside})
    {
        critter->Renderer->set_color(Color(1.0f, 1.0f, 0.9f, 1.0f));
    }
    RunFrames(1);
    const Color burned = inside->Renderer->get_color();
    EXPECT_FLOAT_EQ(burned.r, 1.0f);
    EXPECT_EQ(inside->HP, health) << "out of the flames";
    // The tint sets green and blue to the health itself, so a critter with 0.8 left is shown as
    // (1, 0.8, 0.8).
    EXPECT_FLOAT_EQ(burned.g, health) << "as red as its health says";
    EXPECT_FLOAT_EQ(burned.b, health);
    EXPECT_EQ(beside->Renderer->get_color(), Color(1.0f, 1.0f, 0.9f, 1.0f)) << "an unhurt critter shows its clip";
    inside->Renderer->set_color(Color(0.0f, 0.0f, 0.0f, 1.0f));
    RunFrames(1);
    EXPECT_EQ(inside->Renderer->get_color(), Color(0.0f, 0.0f, 0.0f, 1.0f)) << "oil-black stays black";

    // Oiled, a walking critter stays black under its playing clips.
    beside->Animator->set_enabled(true);
    beside->HP = OilDrum2::kOiledHealth;
    beside->Renderer->set_color(Color(0.0f, 0.0f, 0.0f, 1.0f));
    RunFrames(3);
    EXPECT_EQ(beside->Renderer->get_color(), Color(0.0f, 0.0f, 0.0f, 1.0f)) << "oiled";
}

TEST_F(FireAndExplosions, APlacedBombGoesOffEmptyOfHealthOrOnItsOwnButtonsSignal)
{
    auto place = [](float x)
    {
        auto* object = static_cast<GameObject*>(Object::Instantiate(
            LevelPrefabs::Instance->BombStationary, Vector3(x, 300.0f, 0.0f), VorlaEngine::Quaternion::identity()));
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        object->SetActive(true);
        return object->GetComponent<BombStationary2>();
    };
    // Read before either bomb goes off; each blast then lowers it by one and is still out when the
    // counts are compared.
    const int32_t idle = Idle(LevelPrefabs::Instance->Explosion);
    BombStationary2* spent = place(200.0f);
    ASSERT_NE(spent, nullptr);
    spent->HP = 0.0f;
    BombStationary2* wired = place(500.0f);
    wired->Activator = 7;
    wired->HP = 1.0f;
    RunFrames(2);
    EXPECT_FALSE(Object::op_Implicit(spent)) << "gone on its first frame";
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle - 1);
    // The search finds active objects only, so blasts waiting in the pool do not count and the one
    // found is the bomb's.
    Managed::ArrayOf<Explosion2*>* blasts = Object::FindObjectsOfType<Explosion2>();
    ASSERT_EQ(blasts != nullptr ? blasts->Length() : 0, 1);
    // The bomb was put at (200, 300). Its middle lies 32 to the right and 32 down, which gives
    // (232, 268).
    const Vector3 at = (*blasts)[0]->get_transform()->get_position();
    // The bomb stands at its picture's top-left corner; it blasts from its middle.
    EXPECT_NEAR(at.x, 232.0f, 0.5f);
    EXPECT_NEAR(at.y, 268.0f, 0.5f);
    ASSERT_TRUE(Object::op_Implicit(wired));
    EXPECT_EQ(wired->ToLevelObject()->Kind, Game::LevelObjectKind::Bomb);

    auto* other = NewObject("Button")->AddComponent<LevelObject2>();
    // The receiver compares the sender's id with its own Activator: 6 has to leave the bomb alone
    // and 7 has to set it off, although both buttons send under the same key.
    other->UniqueID = 6;
    auto* own = NewObject("Button")->AddComponent<LevelObject2>();
    own->UniqueID = 7;
    // Buttons send the one activator signal; each receiver keeps to its own button's.
    const std::string key = SceneNames::kActivatorSignal;
    InputOutput::SendMessage(Managed::NewString(key), other->AsObject(), nullptr);
    RunFrames(1);
    EXPECT_TRUE(Object::op_Implicit(wired)) << "another button's signal";
    InputOutput::SendMessage(Managed::NewString(key), own->AsObject(), nullptr);
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(wired));
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle - 2);
}

// Behind Glass as its button plays it: the one activator signal opens the elevator and sets off the
// bomb beside the pane, whose blast shatters it. The bomb listened on a key of its own, which no
// button sends, and the pane took no blast, so the elevator stayed shut away behind the glass.
class ButtonBombAndPane : public SceneTesting::PhysObjectScene
{
};

TEST_F(ButtonBombAndPane, TheButtonSetsOffTheBombWhoseBlastShattersThePane)
{
    ASSERT_TRUE(LoadCampaignLevel(5));
    RunFrames(10);
    // Takes a null array as zero, so the checks that nothing is left hold whether a search gives
    // null or an empty array.
    auto count = [](auto* array)
    {
        return array != nullptr ? array->Length() : 0;
    };
    Managed::ArrayOf<Button2*>* buttons = Object::FindObjectsOfType<Button2>();
    ASSERT_EQ(count(buttons), 1);
    ASSERT_EQ(count(Object::FindObjectsOfType<BombStationary2>()), 1);
    ASSERT_EQ(count(Object::FindObjectsOfType<Glass2>()), 1);
    Managed::ArrayOf<Elevator2*>* elevators = Object::FindObjectsOfType<Elevator2>();
    ASSERT_EQ(count(elevators), 1);
    EXPECT_FALSE((*elevators)[0]->Enabled) << "shut until the button";

    Button2* button = (*buttons)[0];
    // Receivers take their new state from the sender's Enabled, so the button is switched on
    // before it sends; sent while off, the signal would tell the elevator to stay shut.
    button->Enabled = true;
    InputOutput::SendMessage(Managed::NewString(SceneNames::kActivatorSignal), button->AsObject(), nullptr);
    // One second gives the bomb time to go off and its growing blast time to reach the pane.
    RunFrames(60);
    EXPECT_TRUE((*elevators)[0]->Enabled);
    EXPECT_EQ(count(Object::FindObjectsOfType<BombStationary2>()), 0) << "the bomb went off";
    EXPECT_EQ(count(Object::FindObjectsOfType<Glass2>()), 0) << "its blast shattered the pane";
}

// Remains of critters, on bare objects: the hop of a burned body and a half's bounce.
class CritterRemains : public FireAndExplosions
{
protected:
    // Builds the collision the physics would report, with one contact of the given normal, so a
    // handler can be tried with exact numbers and no simulation.
    static VorlaEngine::Collision2D* Landing(Vector2 relativeVelocity, Vector2 normal)
    {
        auto* collision = reinterpret_cast<VorlaEngine::Collision2D*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::Collision2D>()));
        collision->m_RelativeVelocity = relativeVelocity;
        collision->m_Contacts = reinterpret_cast<Managed::ArrayOf<VorlaEngine::ContactPoint2D>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::ContactPoint2D>(), 1));
        (*collision->m_Contacts)[0].m_Normal = normal;
        return collision;
    }

    CritDeadChopped* Half(float x, float y)
    {
        GameObject* object = NewObject("Half");
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(20.0f, 20.0f));
        auto* half = object->AddComponent<CritDeadChopped>();
        // Switched off, the half does not move by itself between the test's calls, so its velocity
        // is what the test or a handler last set.
        half->set_enabled(false);
        return half;
    }

    static GameObject* Ground(float x, float y, float w, float h)
    {
        GameObject* object = Floor(x, y, w, h);
        object->set_layer(CritDeadChopped::kBounceLayer);
        return object;
    }
};

TEST_F(CritterRemains, ABurnedBodyHopsOffFlatGroundDriftingSideways)
{
    struct Case
    {
        Vector2 landing;
        Vector2 normal;
        Vector2 after;
    };

    // On flat ground the body leaves upwards at 640. Sideways speeds of 10 and 0 become 64, while
    // -200 is fast enough and stays. The last normal has a y of only 0.8, which is a slope, so the
    // velocity is left as it was.
    const Case cases[] = {
        {{10.0f, -300.0f}, {0.0f, 1.0f}, {64.0f, 640.0f}},
        {{-200.0f, -300.0f}, {0.0f, 1.0f}, {-200.0f, 640.0f}},
        {{0.0f, -300.0f}, {0.0f, 1.0f}, {64.0f, 640.0f}},
        {{10.0f, -300.0f}, {0.6f, 0.8f}, {10.0f, -300.0f}},
    };
    GameObject* object = NewObject("Burned");
    auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
    object->AddComponent<VorlaEngine::BoxCollider2D>();
    // The script comes after the rigid body because it looks the body up as it is added.
    auto* hop = object->AddComponent<CritDeadFire>();
    ASSERT_EQ(hop->Rigidbody, body);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.landing.x << " on normal y " << c.normal.y);
        // The body gets the landing's velocity too, so a case without a hop shows an unchanged
        // value and not the result of the case before.
        body->set_velocity(c.landing);
        hop->OnCollisionEnter2D(Landing(c.landing, c.normal));
        EXPECT_FLOAT_EQ(body->get_velocity().x, c.after.x);
        EXPECT_FLOAT_EQ(body->get_velocity().y, c.after.y);
    }
    EXPECT_EQ(CritDeadFire::FindCollisionNormal(Landing({}, {})), Vector2(0.0f, 0.0f));
    hop->set_enabled(false);
    body->set_velocity(Vector2(10.0f, -300.0f));
    // The engine reports collisions to disabled scripts as well, so the handler itself has to
    // check that it is switched on.
    hop->OnCollisionEnter2D(Landing(Vector2(10.0f, -300.0f), Vector2(0.0f, 1.0f)));
    EXPECT_FLOAT_EQ(body->get_velocity().y, -300.0f) << "switched off until the critter burns";
}

TEST_F(CritterRemains, AFastHalfBouncesOffAFloorFromAboveOnlyAndTheLastOneFadesTheLoop)
{
    CritDeadChopped* half = Half(300.0f, 215.0f);
    CritDeadChopped* other = Half(600.0f, 400.0f);
    GameObject* floor = Ground(300.0f, 200.0f, 200.0f, 20.0f);
    GameObject* wall = Ground(300.0f + 10.0f + 15.0f, 215.0f, 40.0f, 200.0f);
    RunFrames(1);
    half->Speed = 500.0f;
    half->Angle = 90.0f;
    half->Run();
    other->Run();
    // An angle of 90 degrees points straight up: 500 * cos 90 = 0 and 500 * sin 90 = 500. The
    // cosine is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(half->Velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(half->Velocity.y, 500.0f, 1e-3f);
    // Run is what counts a half in, and both halves share one loop, which the last of them has to
    // end.
    EXPECT_EQ(CritDeadChopped::Instances, 2);
    ASSERT_NE(CritDeadChopped::SFX, nullptr);

    const int32_t decals = DecalManager2::Instance->PoolNoColliders->Count();
    const int32_t sounds = SoundManager::Instance->OnceCount;
    half->Velocity = Vector3(0.0f, -500.0f, 0.0f);
    half->OnTriggerEnter2D(floor->GetComponent<VorlaEngine::Collider2D>());
    // The fall of 500 is turned round and loses a tenth: 500 * 0.9 = 450. The same bounce lays one
    // mark and plays one sound.
    EXPECT_NEAR(half->Velocity.y, 450.0f, 1e-3f);
    EXPECT_EQ(DecalManager2::Instance->PoolNoColliders->Count(), decals - 1);
    EXPECT_EQ(SoundManager::Instance->OnceCount, sounds + 1);

    half->Velocity = Vector3(0.0f, -200.0f, 0.0f);
    half->OnTriggerEnter2D(floor->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_EQ(half->Velocity.y, -200.0f) << "too slow: it falls through";

    half->Velocity = Vector3(400.0f, -400.0f, 0.0f);
    half->OnTriggerEnter2D(wall->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_EQ(half->Velocity.y, -400.0f) << "a side touch does not bounce";

    // DestroyImmediate takes the half away within the call, so the count drops from 2 to 1 without
    // a frame, and the loop has to go on for the half that is left.
    Object::DestroyImmediate(half->get_gameObject());
    EXPECT_EQ(SoundManager::bIsFading, nullptr);
    Object::DestroyImmediate(other->get_gameObject());
    // In spite of its name, bIsFading holds the audio source being faded, or null when none is.
    EXPECT_EQ(SoundManager::bIsFading, CritDeadChopped::SFX) << "the last half fades the loop";
    const float loud = CritDeadChopped::SFX->get_volume();
    StepFor(1.0f);
    // The fade takes two seconds from whatever volume the loop had: half is left after one second,
    // within a twentieth for the frame timing, and nothing after 2.1 s.
    EXPECT_NEAR(CritDeadChopped::SFX->get_volume(), loud * 0.5f, loud * 0.05f);
    StepFor(1.1f);
    EXPECT_EQ(CritDeadChopped::SFX->get_volume(), 0.0f);
}
} // namespace

// The effects that use the level's pools and container, in a loaded level of the play fixture: the
// decal manager under the level container, the blood splash taken from the level's pool and given
// back after its duration, the wound's droplets at their rate, and flying particles simulated in the
// level instead of under their creator.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Play/BloodSpackle.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/EmitBlood.h"
#include "Game/Scene/Play/ParticleWorld.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Game::Scene::DecalManager2;
using Game::Scene::DecalType;
using Game::Scene::LevelLoader;
using Game::Scene::LevelPrefabs;
using VorlaEngine::Vector3;

// Fixture that loads a level with an empty object list for each test, so the tests can read
// lending as a change in a pool's free count instead of relying on absolute pool sizes, which are
// set elsewhere.
class DecalPlay : public SceneTesting::ScenePlayFixture
{
protected:
    // The base class has to be set up before a level can be loaded. A failed ASSERT here makes
    // gtest skip the test body, so the tests may use DecalManager2::Instance and the prefab pools
    // without checking them again.
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        ASSERT_TRUE(LoadRecord(ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                         "<Name>Decals</Name><ListAllObjects /></Level>")));
        ASSERT_NE(DecalManager2::Instance, nullptr);
    }

    // Counts the instances waiting in the prefab's pool. One that is lent out is not in Instances,
    // so each loan lowers the result by one and each return raises it. The result of Find is
    // dereferenced unchecked: the prefab must be a key of PoolDictionary.
    static int32_t Free(VorlaEngine::GameObject* prefab)
    {
        return (*LevelPrefabs::PoolDictionary->Find(prefab))->Instances->Count();
    }
};

TEST_F(DecalPlay, TheManagerLivesInTheLevelAndEachBloodDecalLendsASplashForItsDuration)
{
    DecalManager2* manager = DecalManager2::Instance;
    EXPECT_EQ(manager->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer);
    EXPECT_EQ(manager->PoolNoColliders->Count(), 256);
    EXPECT_EQ(manager->PoolWColliders->Count(), 256);

    VorlaEngine::GameObject* splashPrefab = LevelPrefabs::Instance->FXBloodDecalSplash;
    const int32_t free = Free(splashPrefab);
    // The test borrows two splashes at once, so the pool must hold at least two before it starts.
    ASSERT_GT(free, 1);
    ASSERT_NE(DecalManager2::AddDecal(DecalType::Blood, Vector3(100.0f, 100.0f, 0.0f)), nullptr);
    ASSERT_NE(DecalManager2::AddDecal(DecalType::Blood, Vector3(200.0f, 100.0f, 0.0f)), nullptr);
    EXPECT_EQ(Free(splashPrefab), free - 2);
    EXPECT_NE(DecalManager2::AddDecal(DecalType::Explosion, Vector3(300.0f, 100.0f, 0.0f)), nullptr);
    EXPECT_EQ(Free(splashPrefab), free - 2) << "scorch marks take no splash";

    // Both come back after their duration and a frame.
    const float duration =
        LevelPrefabs::Instance->FXBloodDecalSplash->GetComponent<VorlaEngine::ParticleSystem>()->get_duration();
    // The run is counted at 60 frames a second, and the cast drops the fraction: 0.99 s gives 59
    // frames. The checks stand two frames before that count and four after it (frames - 2 + 6),
    // which leaves room for the dropped fraction and the extra frame.
    const int32_t frames = int32_t(duration * 60.0f);
    RunFrames(frames - 2);
    EXPECT_EQ(Free(splashPrefab), free - 2) << "still playing";
    RunFrames(6);
    EXPECT_EQ(Free(splashPrefab), free);
}

// A blood decal's splash is one short burst of drops round the decal, thrown in the world, all gone
// before the pool takes the system back.
TEST_F(DecalPlay, ABloodSplashIsOneShortBurstOfDropsThatIsOverWhenItGoesBack)
{
    VorlaEngine::GameObject* splashPrefab = LevelPrefabs::Instance->FXBloodDecalSplash;
    auto* prefabSystem = splashPrefab->GetComponent<VorlaEngine::ParticleSystem>();
    EXPECT_FLOAT_EQ(prefabSystem->get_duration(), Game::Scene::kBloodSplashSeconds);
    EXPECT_EQ(prefabSystem->get_simulationSpace(), VorlaEngine::ParticleSystemSimulationSpace::World);
    const int32_t free = Free(splashPrefab);
    ASSERT_NE(DecalManager2::AddDecal(DecalType::Blood, Vector3(600.0f, 300.0f, 0.0f)), nullptr);
    ASSERT_EQ(Free(splashPrefab), free - 1);
    VorlaEngine::ParticleSystem* splash = nullptr;
    // AddDecal returns the decal and not its splash, so the splash is looked up among all particle
    // systems. The playing test passes over idle ones, and rfind with position 0 is a prefix test,
    // which also accepts an instance name with something after the prefab's name.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
        VorlaEngine::Object::FindObjectsOfType<VorlaEngine::ParticleSystem>();
    for (int32_t i = 0; systems != nullptr && i < systems->Length(); ++i)
    {
        if ((*systems)[i]->get_isPlaying() &&
            Managed::ToUtf8((*systems)[i]->get_gameObject()->get_name()).rfind("FXBloodDecalSplash", 0) == 0)
        {
            splash = (*systems)[i];
        }
    }
    ASSERT_NE(splash, nullptr);
    // The particle count is read after two frames and again ten frames later. The same number both
    // times shows a single burst: a system that went on emitting would have more drops by then.
    RunFrames(2);
    EXPECT_EQ(splash->get_particleCount(), Game::Scene::kBloodSplashDrops) << "one burst";
    RunFrames(10);
    EXPECT_EQ(splash->get_particleCount(), Game::Scene::kBloodSplashDrops) << "and no more";
    // With the twelve frames already run, this goes 16 frames past the splash's duration, so both
    // the end of the drops and the return to the pool must have happened.
    RunFrames(int32_t(Game::Scene::kBloodSplashSeconds * 60.0f) + 4);
    EXPECT_EQ(splash->get_particleCount(), 0);
    EXPECT_EQ(Free(splashPrefab), free) << "back in its pool";
}

TEST_F(DecalPlay, AWoundSendsDropletsAtItsRateAlongItsForwardDirectionWhileAboveTheFloor)
{
    // Made inactive so that position, rotation and start speed are in place before SetActive(true)
    // lets EmitBlood begin its work.
    Vorla::GameObject& object = NewGameObjectWithComponents("Wound", false, 0, "Transform", "ParticleSystem", nullptr);
    auto* wound = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    wound->get_transform()->set_position(Vector3(400.0f, 600.0f, 0.0f));
    // A turn of -90 degrees about x points the forward axis straight up, along +y.
    wound->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
    wound->GetComponent<VorlaEngine::ParticleSystem>()->set_startSpeed(50.0f);
    auto* emit = wound->AddComponent<Game::Scene::EmitBlood>();
    ASSERT_NE(emit, nullptr);
    wound->SetActive(true);
    ASSERT_FLOAT_EQ(emit->Threshold, 0.25f);

    VorlaEngine::GameObject* dropletPrefab = LevelPrefabs::Instance->FXBloodSpackler;
    const int32_t free = Free(dropletPrefab);
    // 61 frames are just over one second; at one droplet each 0.25 s that is 1.017 / 0.25 = 4.07,
    // so four. The odd frame keeps the fourth droplet from depending on rounding.
    RunFrames(61);
    EXPECT_EQ(Free(dropletPrefab), free - 4) << "four droplets in a second";

    wound->get_transform()->set_position(Vector3(400.0f, -300.0f, 0.0f));
    const int32_t flying = Free(dropletPrefab);
    // Droplets already in flight may go back to the pool during this second, so the count may
    // rise; hence the comparison is "at least" and not "equal".
    RunFrames(60);
    EXPECT_GE(Free(dropletPrefab), flying) << "none below the floor";
}

TEST_F(DecalPlay, ASplashDestroyedWhileItPlaysEndsItsWait)
{
    VorlaEngine::GameObject* splashPrefab = LevelPrefabs::Instance->FXBloodDecalSplash;
    // This is the pool's own list and not a copy: its count follows the loans and returns made
    // later in the test.
    Managed::List<VorlaEngine::Component*>* free = (*LevelPrefabs::PoolDictionary->Find(splashPrefab))->Instances;
    std::vector<VorlaEngine::Component*> before;
    // The waiting instances are copied before the loan, because the lent one can be told only by
    // its absence from the list afterwards.
    for (int32_t i = 0; i < free->Count(); ++i)
    {
        before.push_back((*free)[i]);
    }
    ASSERT_NE(DecalManager2::AddDecal(DecalType::Blood, Vector3(100.0f, 100.0f, 0.0f)), nullptr);
    VorlaEngine::Component* lent = nullptr;
    for (VorlaEngine::Component* candidate : before)
    {
        bool still = false;
        for (int32_t i = 0; i < free->Count(); ++i)
        {
            still = still || (*free)[i] == candidate;
        }
        // Keeps the candidate that has left the pool. A candidate still in the list leaves `lent`
        // as it was, so with one splash lent the loop ends on that splash whatever its place in
        // the list.
        lent = still ? lent : candidate;
    }
    ASSERT_NE(lent, nullptr);
    const int32_t left = free->Count();
    VorlaEngine::Object::Destroy(lent->get_gameObject());
    // Runs ten frames beyond the splash's duration, past the moment it would have been given back.
    // The pool holds its entries as Component, so the lent one is cast to read the duration.
    RunFrames(int32_t(reinterpret_cast<VorlaEngine::ParticleSystem*>(lent)->get_duration() * 60.0f) + 10);
    EXPECT_EQ(free->Count(), left) << "nothing comes back, and nothing fails";
}

TEST_F(DecalPlay, WorldSimulatedParticlesLiveUnderTheLevelContainerAndStartFromTheCreator)
{
    Vorla::GameObject& parent = NewGameObjectWithComponents("Crate", true, 0, "Transform", nullptr);
    // The creator's object starts inactive so that its parent, position and fields are set before
    // it wakes; the frame after SetActive is when it makes its children.
    Vorla::GameObject& object = NewGameObjectWithComponents("Gibs", false, 0, "Transform", nullptr);
    auto* creator = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object))
                        ->AddComponent<Game::Scene::ParticleWorldCreator>();
    ASSERT_NE(creator, nullptr);
    // The creator gets a parent of its own, so that the level container found above the particles
    // cannot be there merely because the creator stood under it.
    creator->get_transform()->set_parent(
        reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&parent))->get_transform());
    creator->get_transform()->set_position(Vector3(300.0f, 400.0f, 0.0f));
    creator->NumberOfParticles = 2;
    creator->WorldSimulate = true;
    creator->InitialSpreadRange = VorlaEngine::Vector2(5.0f, 5.0f);
    creator->get_gameObject()->SetActive(true);
    RunFrames(1);
    ASSERT_EQ(creator->Children->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ((*creator->Children)[i]->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer);
    }
    // Fire must put the first particle exactly at the creator's position, although the particle
    // hangs under another parent and the spread range is not zero.
    creator->Fire();
    EXPECT_EQ((*creator->Children)[0]->get_transform()->get_position(), Vector3(300.0f, 400.0f, 0.0f));
}
} // namespace

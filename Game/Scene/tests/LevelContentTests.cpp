// The record kinds the campaign places beyond the traps and devices of their own suites, each from its
// prefab on the play fixture's scene: the live wire, the water pipe, the ammunition with its holder and
// bullseye, the pick-up and the stop block.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Ammo2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Livewire2.h"
#include "Game/Scene/Play/Powerup2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/WaterPipe2.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Takes prefabs from the level registry, lets the play fixture run them and checks the state they
// end in. Placed clones a prefab and lists its behaviour in LevelLoader::ListAllObjects; the test
// then advances time with RunFrames or StepFor, or calls a trigger handler itself, and reads the
// behaviour's fields. ButtonSignal reaches devices through InputOutput, where the sender's id has
// to match a device's Activator. The level, the object list and the subscribers are static, so
// SetUp replaces the first two and TearDown puts them back and empties the third.
class LevelContent : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the two statics are saved, and TearDown restores them before
        // the base tear-down, so the base class finds its own values again.
        PhysObjectScene::SetUp();
        m_Previous = LevelLoader::LevelCurrent;
        m_PreviousObjects = LevelLoader::ListAllObjects;
        LevelLoader::LevelCurrent = Game::Level::New();
        LevelLoader::ListAllObjects = Managed::NewList<LevelObject2*>();
    }

    void TearDown() override
    {
        // Subscribers can still be null here. Clearing the static list keeps a later test's signal
        // from reaching behaviours that belonged to this one.
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        LevelLoader::ListAllObjects = m_PreviousObjects;
        LevelLoader::LevelCurrent = m_Previous;
        PhysObjectScene::TearDown();
    }

    // A copy of the registry's prefab at (x, y), listed among the level's objects.
    template <class T>
    static T* Placed(GameObject* prefab, float x, float y)
    {
        EXPECT_NE(prefab, nullptr);
        auto* object = static_cast<GameObject*>(
            Object::CastTo(Object::Instantiate(prefab, Vector3(x, y, 1.0f), VorlaEngine::Quaternion::identity()),
                           Managed::ClassOf<GameObject>()));
        T* behaviour = object->GetComponent<T>();
        EXPECT_NE(behaviour, nullptr);
        LevelLoader::ListAllObjects->Add(behaviour);
        return behaviour;
    }

    // A 40 x 60 critter at (x, y) moving at `velocity` without gravity.
    static Critter2* Floating(float x, float y, Vector2 velocity)
    {
        Critter2* critter = Crate<Critter2>(x, y, 40.0f, 60.0f);
        // With a fixed angle and no gravity the critter travels level and upright, so its path
        // follows from start, velocity and time alone.
        critter->Rigidbody->set_fixedAngle(true);
        critter->Rigidbody->set_gravityScale(0.0f);
        critter->Rigidbody->set_velocity(velocity);
        return critter;
    }

    // The signal a button with that id sends when it goes down or up.
    static void ButtonSignal(int32_t id)
    {
        // A receiver compares this id with its own Activator. The message is delivered before
        // SendMessage returns, so callers check the device without running a frame.
        LevelObject2* sender = NewObject("Button")->AddComponent<LevelObject2>();
        sender->UniqueID = id;
        InputOutput::SendMessage(Managed::NewString(SceneNames::kActivatorSignal), sender->AsObject(), nullptr);
    }

    static bool Drawn(LevelObject2* object)
    {
        return object->GetComponent<VorlaEngine::SpriteRenderer>()->get_enabled();
    }

    Game::Level* m_Previous = nullptr;
    Managed::List<LevelObject2*>* m_PreviousObjects = nullptr;
};

TEST_F(LevelContent, ALiveWireSwingsFromItsTopAndKillsWhatTouchesItOnlyWhileOn)
{
    auto* wire = Placed<Livewire2>(LevelPrefabs::Instance->Livewire, 400.0f, 300.0f);
    wire->Enabled = true;
    wire->Activator = 9;
    RunFrames(2);
    // The wire is placed by its middle at y 300 and its half length is 64, which puts the top at
    // 364.
    const Vector3 top = wire->vecPivot;
    EXPECT_NEAR(top.y, 364.0f, 0.5f) << "it hangs from its top end";
    float widest = 0.0f;
    for (int32_t i = 0; i < 120; ++i)
    {
        RunFrames(1);
        const Vector3 middle = wire->get_transform()->get_position();
        EXPECT_NEAR((middle - top).magnitude(), 64.0f, 0.5f) << "the top stays where it hangs";
        // The wire's angle from the vertical, read from where its middle hangs.
        widest = std::max(widest, std::fabs(std::atan2(middle.x - top.x, top.y - middle.y)) * 57.29578f);
    }
    // The lower bound proves that the wire moved at all. kSwing is in radians, hence the factor
    // 57.3. A middle hanging 16 units aside gives asin(16 / 64), about 14.5 degrees.
    EXPECT_GT(widest, 10.0f);
    EXPECT_LE(widest, Livewire2::kSwing * 57.3f + 0.1f);

    // In 0.8 s at 300 units a second the critter covers 240 units, from x 520 to 280, and so
    // crosses the wire at 400.
    Critter2* touched = Floating(520.0f, 300.0f, Vector2(-300.0f, 0.0f));
    StepFor(0.8f);
    EXPECT_TRUE(touched->Dead) << "a live wire kills";

    ButtonSignal(3);
    EXPECT_TRUE(wire->Enabled) << "another button's signal";
    ButtonSignal(9);
    EXPECT_FALSE(wire->Enabled);
    // A fresh critter is needed because the first is dead. At y 280 it still crosses the height
    // the wire spans when it hangs straight, 236 to 364.
    Critter2* spared = Floating(520.0f, 280.0f, Vector2(-300.0f, 0.0f));
    StepFor(0.8f);
    EXPECT_FALSE(spared->Dead) << "a wire switched off is harmless";
}

TEST_F(LevelContent, AWaterPipePoursItsDropsOnlyWhileOn)
{
    auto* pipe = Placed<WaterPipe2>(LevelPrefabs::Instance->WaterPipe, 400.0f, 600.0f);
    pipe->Activator = 4;
    RunFrames(1);
    // Amount is set after the pipe's first frame, so the bursts use 2 whatever that frame does to
    // the field.
    pipe->Amount = 2;
    StepFor(0.5f);
    EXPECT_EQ(pipe->DropsInFlight(), 0) << "a pipe that is off stays dry";

    ButtonSignal(4);
    ASSERT_TRUE(pipe->Enabled);
    // Bursts at once and then every tenth of a second, Amount + 1 drops each.
    StepFor(0.5f);
    // Three drops a burst make the count a multiple of 3. Half a second holds five or six bursts,
    // 15 to 18 drops, and the lower bound of 12 allows for one burst fewer.
    EXPECT_EQ(pipe->DropsInFlight() % 3, 0);
    EXPECT_GE(pipe->DropsInFlight(), 12);
    EXPECT_LE(pipe->DropsInFlight(), 18);

    ButtonSignal(4);
    // Drops already in the air may run out during the next half second, so the count may fall but
    // must not rise.
    const int32_t poured = pipe->DropsInFlight();
    StepFor(0.5f);
    EXPECT_LE(pipe->DropsInFlight(), poured) << "switched off it pours no more";
}

TEST_F(LevelContent, AThrownPieceBreaksTheBullseyeOnceAndGoesBackToItsHolder)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    auto* creator = Placed<AmmoCreator2>(prefabs->AmmoCreator, 300.0f, 300.0f);
    auto* bullseye = Placed<Bullseye2>(prefabs->Bullseye, 300.0f, 600.0f);
    RunFrames(2);
    Ammo2* piece = creator->Child;
    ASSERT_NE(piece, nullptr) << "a holder without a piece makes one";
    EXPECT_EQ(piece->Parent, creator);
    StepFor(1.0f);
    EXPECT_NEAR(piece->get_transform()->get_position().y, 300.0f, 0.5f) << "it waits in its holder";
    // Together with the second before, the piece has waited 4.5 s. That is longer than the 3.5 s
    // after which the sideways throw below is back, so the lifespan must not run while the piece
    // waits.
    StepFor(3.5f);
    EXPECT_FALSE(piece->Flicked) << "a piece never thrown never expires";

    Target2* target = Target();
    // Flick takes no arguments: the piece, direction and power are put on the target first.
    // Straight up from y 300 leads to the bullseye at 600.
    target->DragObject = piece;
    target->FlickVector = Vector3(0.0f, 1.0f, 0.0f);
    target->FlickPower = 1.0f;
    piece->Flick();
    EXPECT_TRUE(piece->Flicked);
    StepFor(1.0f);
    EXPECT_TRUE(bullseye->Broken);
    EXPECT_FALSE(Drawn(bullseye));
    EXPECT_FALSE(piece->Flicked) << "back in its holder for the next throw";
    EXPECT_NEAR(piece->get_transform()->get_position().y, 300.0f, 0.5f);

    // A second holder takes the piece that already stands in it rather than making one.
    auto* ready = Placed<Ammo2>(prefabs->Ammo, 800.0f, 300.0f);
    auto* second = Placed<AmmoCreator2>(prefabs->AmmoCreator, 800.0f, 300.0f);
    RunFrames(2);
    EXPECT_EQ(second->Child, ready);

    // Thrown sideways past everything, it comes back after its lifespan.
    target->DragObject = ready;
    target->FlickVector = Vector3(1.0f, 0.0f, 0.0f);
    target->FlickPower = 0.5f;
    ready->Flick();
    StepFor(1.0f);
    EXPECT_GT(std::fabs(ready->get_transform()->get_position().x - 800.0f), 20.0f);
    // The throw has now lasted 3.5 s in all, and nothing was hit that could have sent the piece
    // back sooner.
    StepFor(2.5f);
    EXPECT_FALSE(ready->Flicked);
    EXPECT_NEAR(ready->get_transform()->get_position().x, 800.0f, 0.5f);
}

TEST_F(LevelContent, APickupGoesToTheFirstCritterOrThrownPieceThatTouchesIt)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    auto* pickup = Placed<Powerup2>(prefabs->Powerup, 300.0f, 300.0f);
    auto* waiting = Placed<Ammo2>(prefabs->Ammo, 300.0f, 300.0f);
    RunFrames(2);
    StepFor(0.5f);
    EXPECT_FALSE(pickup->Taken) << "a piece waiting where it stands takes nothing";
    // The waiting piece is removed so that the critter is the one thing left to take the pick-up.
    // It starts 200 units to the right and passes x 300 after about 0.67 s.
    Object::Destroy(waiting->get_gameObject());

    Floating(500.0f, 300.0f, Vector2(-300.0f, 0.0f));
    StepFor(1.0f);
    EXPECT_TRUE(pickup->Taken);
    EXPECT_FALSE(Drawn(pickup));
}

TEST_F(LevelContent, AStopBlockTurnsBackAWalkerOnlyAndShowsNothingInPlay)
{
    auto* block = Placed<StopBlock2>(LevelPrefabs::Instance->StopBlock, 600.0f, 130.0f);
    Critter2* walker = Floating(560.0f, 130.0f, Vector2(0.0f, 0.0f));
    RunFrames(1);
    EXPECT_FALSE(Drawn(block));
    // The walking state is written by hand after the frame and the handler is called directly, so
    // no simulated step can change the values in between.
    walker->IsGrounded = true;
    walker->vecWalk = Vector3(1.0f, 0.0f, 0.0f);
    walker->Rigidbody->set_velocity(Vector2(walker->Speed, 0.0f));
    block->OnTriggerStay2D(walker->Collider);
    EXPECT_LT(walker->vecWalk.x, 0.0f) << "walking into it, it turns";

    walker->vecWalk = Vector3(1.0f, 0.0f, 0.0f);
    // Two units a second above Speed is enough to count as flung. This time the enter handler is
    // used, so both trigger handlers are covered.
    walker->Rigidbody->set_velocity(Vector2(walker->Speed + 2.0f, 0.0f));
    block->OnTriggerEnter2D(walker->Collider);
    EXPECT_GT(walker->vecWalk.x, 0.0f) << "flung faster than a walk it passes";
}

TEST_F(LevelContent, EachKindGivesARecordOfItsKind)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    const std::pair<GameObject*, Game::LevelObjectKind> kinds[] = {
        {prefabs->Ammo, Game::LevelObjectKind::Ammo},
        {prefabs->AmmoCreator, Game::LevelObjectKind::AmmoCreator},
        {prefabs->Bullseye, Game::LevelObjectKind::Bullseye},
        {prefabs->Livewire, Game::LevelObjectKind::Livewire},
        {prefabs->Powerup, Game::LevelObjectKind::Powerup},
        {prefabs->StopBlock, Game::LevelObjectKind::StopBlock},
        {prefabs->WaterPipe, Game::LevelObjectKind::WaterPipe},
    };
    for (const auto& [prefab, kind] : kinds)
    {
        ASSERT_NE(prefab, nullptr);
        SCOPED_TRACE(Managed::ToUtf8(prefab->get_name()));
        // The record comes from the prefab itself, without a clone or a frame, so GenerateType has
        // to work on an object that was never started.
        Game::LevelObject* record = prefab->GetComponent<LevelObject2>()->GenerateType();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Kind, kind);
    }
}
} // namespace

// Blades, the level's edge zones and the devices' animators in a loaded level of the play fixture: a critter chopped
// once with both halves flying, the strips beside and below the play area, the zone above it with bubbles and floating
// bodies, and objects that go only after their last particle.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/Buzzsaw2.h"
#include "Game/Scene/Play/CleanupBottom.h"
#include "Game/Scene/Play/CleanupTop.h"
#include "Game/Scene/Play/ColoredObject2.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/Spring2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Each test starts in a level with an empty object list, so the blades, critters and crates it
// needs are placed by the test itself and nothing else can touch them by chance.
class SawsAndZones : public SceneTesting::PhysObjectScene
{
protected:
    // The base scene has to stand before a level can be loaded into it. A failed ASSERT here makes
    // gtest skip the test body, so the tests use zones without checking it again.
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        ASSERT_TRUE(LoadRecord(ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                         "<Name>Edges</Name><ListAllObjects /></Level>")));
        zones = Object::FindObjectOfType<CleanupBottom>();
        ASSERT_NE(zones, nullptr);
    }

    void TearDown() override
    {
        // Stopped here and not at the end of the test that starts it, because a failed ASSERT
        // leaves that test early and recording would run on into the next one.
        SceneTesting::StopRecordingConsoleLines();
        PhysObjectScene::TearDown();
    }

    // Puts a copy of a prefab into the level's container, as a child of the loaded level. The copy
    // is switched on explicitly, so it does not matter whether the prefab itself is inactive.
    static GameObject* Place(GameObject* prefab, float x, float y)
    {
        auto* object = static_cast<GameObject*>(
            Object::Instantiate(prefab, Vector3(x, y, 0.0f), VorlaEngine::Quaternion::identity()));
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        object->SetActive(true);
        return object;
    }

    // A critter of the level's prefab floating (no gravity) at (x, y), started.
    Critter2* Floating(float x, float y)
    {
        Critter2* critter = Place((*LevelPrefabs::Instance->Critters)[0], x, y)->GetComponent<Critter2>();
        // With no gravity the critter stays where it was put, so it meets a blade or a strip only
        // when a test moves it there. This comes before the first frame, so it never starts to
        // fall.
        critter->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
        RunFrames(1);
        return critter;
    }

    // Compares the hash of the name with the state now playing on layer 0. An object without an
    // animator gives false, so the expectation fails instead of the test crashing.
    static bool InState(GameObject* object, const char* state)
    {
        auto* animator = object->GetComponent<VorlaEngine::Animator>();
        return animator != nullptr && uint32_t(animator->GetCurrentAnimatorStateInfo(0).m_Name) ==
                                          uint32_t(VorlaEngine::Animator::StringToHash(Managed::NewString(state)));
    }

    // The object must have a SpriteRenderer, since there is no null check here as there is in
    // InState.
    static VorlaEngine::Color ColorOf(GameObject* object)
    {
        return object->GetComponent<VorlaEngine::SpriteRenderer>()->get_color();
    }

    CleanupBottom* zones = nullptr;
};

TEST_F(SawsAndZones, ASawChopsATouchingCritterOnceAndItsHalvesFly)
{
    RulesSP* rules = Object::FindObjectOfType<RulesSP>();
    ASSERT_NE(rules, nullptr);
    // The count is read before the chop, so the test checks a rise of exactly one whatever the
    // level started with. A second count for the same critter during the steps would show as dead
    // + 2.
    const int32_t dead = rules->DeadCritters;
    GameObject* saw = Place(LevelPrefabs::Instance->Buzzsaw, 400.0f, 400.0f);
    auto* blade = saw->GetComponent<Buzzsaw2>();
    ASSERT_NE(blade, nullptr);
    EXPECT_NE(blade->GenerateType(), nullptr);
    EXPECT_EQ(blade->GenerateType()->Kind, Game::LevelObjectKind::Buzzsaw);

    // The blade turns about its hub, which is its place: the round trigger stays there, and the
    // picture with it, whatever angle the blade starts at.
    Critter2* critter = Floating(200.0f, 336.0f);
    auto* trigger = saw->GetComponent<VorlaEngine::CircleCollider2D>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_NEAR(trigger->get_radius(), 64.0f, 1e-3f);
    // Several angles are needed because a centre that is off the pivot moves as the blade turns:
    // one 10 units to the right would at 45 degrees lie about 7 right and 7 up.
    for (const float degrees : {0.0f, 45.0f, 200.0f})
    {
        saw->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, degrees));
        const Vector3 hub = trigger->get_bounds().center();
        EXPECT_NEAR(hub.x, 400.0f, 0.01f) << degrees;
        EXPECT_NEAR(hub.y, 400.0f, 0.01f) << degrees;
        const Vector3 drawn = saw->GetComponent<VorlaEngine::SpriteRenderer>()->get_bounds().center();
        EXPECT_NEAR(drawn.x, 400.0f, 0.01f) << degrees;
        EXPECT_NEAR(drawn.y, 400.0f, 0.01f) << degrees;
    }
    // Taken while the critter still lives, because the halves are examined after its body has been
    // destroyed.
    Managed::ArrayOf<CritDeadChopped*>* halves = critter->ChoppedScripts;
    ASSERT_NE(halves, nullptr);
    EXPECT_FALSE((*halves)[0]->get_enabled()) << "a half waits for the blade";
    // This is 32 units left of the hub, well inside the trigger's radius of 64. The starting place
    // at (200, 336) was about 210 units away, so no contact happened before this move.
    critter->get_transform()->set_position(Vector3(368.0f, 400.0f, 0.0f));
    StepFor(0.2f);
    EXPECT_TRUE(critter->Dead);
    EXPECT_EQ(rules->DeadCritters, dead + 1);
    EXPECT_FALSE(Object::op_Implicit(critter)) << "the body goes at once";
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(Object::op_Implicit((*halves)[i])) << "the halves outlive the body";
        EXPECT_TRUE((*halves)[i]->get_enabled());
        EXPECT_GT((*halves)[i]->Velocity.sqrMagnitude(), 0.0f);
    }
    const Vector3 before = (*halves)[0]->get_transform()->get_position();
    StepFor(0.1f);
    EXPECT_NE((*halves)[0]->get_transform()->get_position().y, before.y) << "flying";
}

// The devices' prefabs on the engine's animator with the game folder's controllers: a blade that
// chops a critter turns red and stays so, a spring that throws one back flashes yellow and rests
// again, a switched-off coloured block keeps its own colour and the faint alpha its script gives it,
// and a fire and a running fan flicker. No state a script plays is missing from its controller.
TEST_F(SawsAndZones, TheDevicesAnimatorsShowTheStatesTheirScriptsPlay)
{
    // Recording starts before the first device is placed, so complaints made while the animators
    // start up are counted at the end too.
    SceneTesting::RecordConsoleLines();
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    GameObject* saw = Place(prefabs->Buzzsaw, 400.0f, 400.0f);
    GameObject* spring = Place(prefabs->Spring, 800.0f, 300.0f);
    spring->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
    GameObject* block = Place(prefabs->ColoredBlock, 1000.0f, 600.0f);
    auto* blockScript = block->GetComponent<ColoredObject2>();
    // The block's fields are set before any frame runs, so its script works with them from its
    // first update.
    blockScript->Enabled = false;
    blockScript->Colorable = true;
    blockScript->ColorIndex = 1;
    GameObject* fire = Place(prefabs->Fire, 150.0f, 650.0f);
    GameObject* fan = Place(prefabs->Fan, 600.0f, 650.0f);
    fan->GetComponent<Fan2>()->Enabled = true;
    RunFrames(10);
    EXPECT_TRUE(InState(saw, SceneNames::kCleanBladeState));
    EXPECT_EQ(ColorOf(saw), VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(InState(spring, SceneNames::kSpringRestState));
    EXPECT_TRUE(InState(block, SceneNames::kColoredOffState));
    const VorlaEngine::Color listed = (*Game::MKIngame::ColorList)[1];
    const VorlaEngine::Color drawn = ColorOf(block);
    // Both alphas are forced to 1 here so that only red, green and blue are compared; the drawn
    // alpha is checked on its own below.
    EXPECT_EQ(VorlaEngine::Color(drawn.r, drawn.g, drawn.b, 1.0f),
              VorlaEngine::Color(listed.r, listed.g, listed.b, 1.0f));
    EXPECT_NEAR(drawn.a, 0.35f, 1e-4f);

    // The spring's script throws back a critter falling into its top trigger.
    auto* springScript = spring->GetComponent<Spring2>();
    ASSERT_NE(springScript->TopCollider, nullptr);
    Critter2* bounced = Floating(800.0f, 700.0f);
    bounced->Rigidbody->set_velocity(Vector2(0.0f, -20.0f));
    // The contact is handed to the script through its trigger's fields and Update is called
    // directly. The critter floats 400 units above the spring, so no real fall has to be
    // simulated.
    springScript->TopCollider->CollidedObject = bounced;
    springScript->TopCollider->FoundCollidingObject = true;
    springScript->TopCollider->LastColliderVelocity = Vector2(0.0f, -20.0f);
    springScript->Update();
    RunFrames(4);
    EXPECT_TRUE(InState(spring, SceneNames::kSpringBounceState));
    // Blue is the channel that tells yellow from white: it is low during the flash and back at 1
    // once the spring rests.
    EXPECT_LT(ColorOf(spring).b, 0.6f) << "flashing";
    RunFrames(30);
    EXPECT_TRUE(InState(spring, SceneNames::kSpringRestState));
    EXPECT_EQ(ColorOf(spring).b, 1.0f);

    // The lows start at 1 and the high at 0, so the sampled frames can only pull them apart. A fan
    // with a steady blue of 1 would leave fanLow at 1 and fail the check below 0.85.
    float fireLow = 1.0f;
    float fanLow = 1.0f;
    float fanHigh = 0.0f;
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        RunFrames(1);
        fireLow = std::min(fireLow, ColorOf(fire).b);
        fanLow = std::min(fanLow, ColorOf(fan).b);
        fanHigh = std::max(fanHigh, ColorOf(fan).b);
    }
    EXPECT_TRUE(InState(fire, SceneNames::kFlameState));
    EXPECT_LT(fireLow, 0.7f);
    EXPECT_EQ(ColorOf(fire).r, 1.0f);
    EXPECT_TRUE(InState(fan, SceneNames::kFanOnState));
    EXPECT_LT(fanLow, 0.85f);
    EXPECT_GT(fanHigh, 0.95f);

    // The chop comes last because it changes the blade for good, and the clean state had to be
    // seen first.
    Critter2* chopped = Floating(200.0f, 336.0f);
    chopped->get_transform()->set_position(Vector3(368.0f, 400.0f, 0.0f));
    StepFor(0.3f);
    ASSERT_TRUE(chopped == nullptr || !Object::op_Implicit(chopped)) << "chopped";
    EXPECT_TRUE(InState(saw, SceneNames::kBloodyState));
    const VorlaEngine::Color red = ColorOf(saw);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_NEAR(red.g, 0.35f, 1e-3f);
    EXPECT_NEAR(red.b, 0.35f, 1e-3f);
    StepFor(0.5f);
    EXPECT_EQ(ColorOf(saw), red) << "a bloodied blade stays red";

    // A missing state, layer or parameter shows up as a console line and not as a failed call, so
    // the test counts such lines over its whole run.
    EXPECT_EQ(SceneTesting::LinesWith("Animator."), 0u);
    EXPECT_EQ(SceneTesting::LinesWith("Invalid Layer Index"), 0u);
    EXPECT_EQ(SceneTesting::LinesWith("Parameter '"), 0u);
}

TEST_F(SawsAndZones, TheStripsLieBesideAndBelowThePlayAreaAndACritterReachingOneFalls)
{
    Managed::ArrayOf<VorlaEngine::BoxCollider2D*>* strips = zones->GetComponents<VorlaEngine::BoxCollider2D>();
    // The checks below rely on the component order: bottom, left, right.
    ASSERT_EQ(strips->Length(), 3);
    const float w = CamMobile::Width;
    const float h = CamMobile::Height;
    // The bottom strip runs from -768 to w + 768, which is the 512 gap plus 256 on either side.
    // Centred at y -384 and 256 high, it covers y from -512 to -256.
    EXPECT_EQ((*strips)[0]->get_size(), Vector2(w + 2.0f * 256.0f + 2.0f * 512.0f, 256.0f));
    EXPECT_EQ((*strips)[0]->get_offset(), Vector2(w * 0.5f, -256.0f - 128.0f));
    EXPECT_EQ((*strips)[1]->get_offset(), Vector2(-512.0f - 128.0f, h * 0.5f));
    EXPECT_EQ((*strips)[2]->get_offset(), Vector2(w + 512.0f + 128.0f, h * 0.5f));

    // One critter is 112 units short of the right strip, the other at y -400 is inside the bottom
    // one, so the same steps show both outcomes.
    Critter2* beyond = Floating(w + 400.0f, h * 0.5f);
    Critter2* below = Floating(w * 0.5f, -400.0f);
    StepFor(0.2f);
    EXPECT_TRUE(Object::op_Implicit(beyond)) << "short of the strip, 512 units past the edge";
    EXPECT_FALSE(beyond->Dead);
    EXPECT_FALSE(Object::op_Implicit(below));
    // Now 100 units past the strip's near edge at w + 512.
    beyond->get_transform()->set_position(Vector3(w + 512.0f + 100.0f, h * 0.5f, 0.0f));
    StepFor(0.2f);
    EXPECT_FALSE(Object::op_Implicit(beyond)) << "fell off the side";
}

TEST_F(SawsAndZones, TheTopZoneTakesBubblesWithTheirLoadAndFloatingBodiesButNotThrownOnes)
{
    RunFrames(1);
    CleanupTop* top = zones->GetComponentInChildren<CleanupTop>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->get_transform()->get_position().y, CamMobile::Height + 256.0f);
    auto* topBox = top->GetComponent<VorlaEngine::BoxCollider2D>();
    ASSERT_NE(topBox, nullptr);
    EXPECT_EQ(topBox->get_size(), Vector2(3.0f * CamMobile::Width, 128.0f));

    Critter2* carried = Floating(300.0f, 300.0f);
    GameObject* bubbleObject = NewObject("Bubble");
    auto* bubbleCollider = bubbleObject->AddComponent<VorlaEngine::CircleCollider2D>();
    bubbleObject->AddComponent<Bubble2>()->Carrying = carried;
    // The trigger method is called directly, so it does not matter where the bubble is. The load
    // is dead at once, but both objects are checked for removal only after a frame.
    top->OnTriggerEnter2D(bubbleCollider);
    EXPECT_TRUE(carried->Dead);
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(bubbleObject));
    EXPECT_FALSE(Object::op_Implicit(carried));

    // A body goes only if it has no gravity and moves up. With gravity 1 a speed of 300 is a throw
    // that will come down again, and with gravity 0 a speed of -5 already leads back into the
    // level.
    struct Case
    {
        const char* what;
        float gravity;
        float vy;
        bool goes;
    };

    const Case cases[] = {
        {"thrown up", 1.0f, 300.0f, false}, {"floating up", 0.0f, 300.0f, true}, {"floating down", 0.0f, -5.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* crate = NewObject("Crate");
        auto* box = crate->AddComponent<VorlaEngine::BoxCollider2D>();
        auto* body = crate->AddComponent<VorlaEngine::Rigidbody2D>();
        body->set_gravityScale(c.gravity);
        body->set_velocity(Vector2(0.0f, c.vy));
        top->OnTriggerEnter2D(box);
        RunFrames(1);
        EXPECT_EQ(Object::op_Implicit(crate), !c.goes);
    }
}

TEST_F(SawsAndZones, ASmokingObjectGoesOnlyAfterItsLastParticle)
{
    GameObject* crate = NewObject("Smoking");
    auto* box = crate->AddComponent<VorlaEngine::BoxCollider2D>();
    auto* smoke = crate->AddComponent<VorlaEngine::ParticleSystem>();
    // One particle with a lifetime of 5 seconds, long enough to be alive through the ten frames
    // that follow the trigger.
    smoke->Emit(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 1.0f, 5.0f,
                VorlaEngine::Color32(255, 255, 255, 255));
    RunFrames(1);
    // Without a live particle the wait would not be tested at all.
    ASSERT_GT(smoke->get_particleCount(), 0);
    zones->OnTriggerEnter2D(box);
    RunFrames(10);
    EXPECT_TRUE(Object::op_Implicit(crate));
    // Emission has to stop, or new particles would keep the object from ever running out of them.
    EXPECT_FALSE(smoke->get_enableEmission());
    // Clearing takes the place of waiting out the particle's lifetime. The frames after it give
    // the cleanup time to notice the empty system and remove the object.
    smoke->Clear();
    RunFrames(3);
    EXPECT_FALSE(Object::op_Implicit(crate));
}
} // namespace

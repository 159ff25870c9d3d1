// Blades and the level's edge zones in a loaded level of the play fixture: a critter chopped once
// with both halves flying, the strips beside and below the play area, the zone above it with
// bubbles and floating bodies, and objects that go only after their last particle.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/Buzzsaw2.h"
#include "Game/Scene/Play/CleanupBottom.h"
#include "Game/Scene/Play/CleanupTop.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

class SawsAndZones : public SceneTesting::PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        ASSERT_TRUE(LoadRecord(ReadLevel("<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                         "<Name>Edges</Name><ListAllObjects /></Level>")));
        zones = Object::FindObjectOfType<CleanupBottom>();
        ASSERT_NE(zones, nullptr);
    }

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
        critter->GetComponent<VorlaEngine::Rigidbody2D>()->set_gravityScale(0.0f);
        RunFrames(1);
        return critter;
    }

    CleanupBottom* zones = nullptr;
};

TEST_F(SawsAndZones, ASawChopsATouchingCritterOnceAndItsHalvesFly)
{
    RulesSP* rules = Object::FindObjectOfType<RulesSP>();
    ASSERT_NE(rules, nullptr);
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
    Managed::ArrayOf<CritDeadChopped*>* halves = critter->ChoppedScripts;
    ASSERT_NE(halves, nullptr);
    EXPECT_FALSE((*halves)[0]->get_enabled()) << "a half waits for the blade";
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

TEST_F(SawsAndZones, TheStripsLieBesideAndBelowThePlayAreaAndACritterReachingOneFalls)
{
    Managed::ArrayOf<VorlaEngine::BoxCollider2D*>* strips = zones->GetComponents<VorlaEngine::BoxCollider2D>();
    ASSERT_EQ(strips->Length(), 3);
    const float w = CamMobile::Width;
    const float h = CamMobile::Height;
    EXPECT_EQ((*strips)[0]->get_size(), Vector2(w + 2.0f * 256.0f + 2.0f * 512.0f, 256.0f));
    EXPECT_EQ((*strips)[0]->get_offset(), Vector2(w * 0.5f, -256.0f - 128.0f));
    EXPECT_EQ((*strips)[1]->get_offset(), Vector2(-512.0f - 128.0f, h * 0.5f));
    EXPECT_EQ((*strips)[2]->get_offset(), Vector2(w + 512.0f + 128.0f, h * 0.5f));

    Critter2* beyond = Floating(w + 400.0f, h * 0.5f);
    Critter2* below = Floating(w * 0.5f, -400.0f);
    StepFor(0.2f);
    EXPECT_TRUE(Object::op_Implicit(beyond)) << "short of the strip, 512 units past the edge";
    EXPECT_FALSE(beyond->Dead);
    EXPECT_FALSE(Object::op_Implicit(below));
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
    top->OnTriggerEnter2D(bubbleCollider);
    EXPECT_TRUE(carried->Dead);
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(bubbleObject));
    EXPECT_FALSE(Object::op_Implicit(carried));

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
    smoke->Emit(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 1.0f, 5.0f,
                VorlaEngine::Color32(255, 255, 255, 255));
    RunFrames(1);
    ASSERT_GT(smoke->get_particleCount(), 0);
    zones->OnTriggerEnter2D(box);
    RunFrames(10);
    EXPECT_TRUE(Object::op_Implicit(crate));
    EXPECT_FALSE(smoke->get_enableEmission());
    smoke->Clear();
    RunFrames(3);
    EXPECT_FALSE(Object::op_Implicit(crate));
}
} // namespace

// Lamps, their areas and info signs on the play fixture's scene: the grip lost outside every lamp's
// area, the background colour by level style, the active lamp, and the sign's late text and bob.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// A level in play, as the lamp areas act only then.
class Lamps : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        // The base fixture must stand before the level is put in, and the old value is kept
        // because LevelCurrent is static and outlives the test.
        PhysObjectScene::SetUp();
        m_Previous = LevelLoader::LevelCurrent;
        LevelLoader::LevelCurrent = Game::Level::New();
    }

    void TearDown() override
    {
        // Restored before the base fixture goes, so that no later test finds this test's level
        // still current.
        LevelLoader::LevelCurrent = m_Previous;
        PhysObjectScene::TearDown();
    }

    Game::Level* m_Previous = nullptr;
};

LightSourceInteraction* Area(const char* name)
{
    // Makes a named object in two steps, allocation and then construction, and returns the lamp
    // area added to it. The area is only ready for use once a frame has run.
    GameObject* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object->AddComponent<LightSourceInteraction>();
}

TEST_F(Lamps, AHeldObjectStaysHeldBetweenOverlappingAreasAndIsDroppedOutsideTheLast)
{
    LightSourceInteraction* first = Area("LampA");
    LightSourceInteraction* second = Area("LampB");
    PhysObject2* crate = Crate(300.0f, 300.0f);
    // Without gravity the crate does not fall during the frame below. The trigger calls are made
    // by hand, so its place plays no part in them.
    crate->Rigidbody->set_gravityScale(0.0f);
    Target2* target = Target();
    RunFrames(1);
    ASSERT_NE(LightSourceInteraction::LightSources, nullptr);
    EXPECT_EQ(LightSourceInteraction::LightSources->Count(), 2);
    target->DragObject = crate;

    // The engine repeats the stay callback for as long as the contact lasts. Two calls stand for
    // two such steps, and the second must not add the crate again.
    first->OnTriggerStay2D(crate->Collider);
    first->OnTriggerStay2D(crate->Collider);
    EXPECT_EQ(first->Tracking->Count(), 1) << "tracked once";
    second->OnTriggerStay2D(crate->Collider);
    // Leaving one area drops the grip only if no other area still tracks the crate. Here the
    // second one does, so the drag goes on until its own exit.
    first->OnTriggerExit2D(crate->Collider);
    EXPECT_EQ(target->DragObject, crate) << "still inside the second lamp's area";
    second->OnTriggerExit2D(crate->Collider);
    EXPECT_EQ(target->DragObject, nullptr) << "out of every area";
    EXPECT_EQ(second->Tracking->Count(), 0);

    // The first area let the crate go at its exit above, so a count of 0 after one more stay shows
    // that the call was ignored.
    LevelLoader::LevelCurrent = nullptr;
    first->OnTriggerStay2D(crate->Collider);
    EXPECT_EQ(first->Tracking->Count(), 0) << "outside a level in play nothing is tracked";
}

TEST_F(Lamps, TheBackgroundColourFollowsTheStylesPlaceAndTheLastLampStartedIsActive)
{
    GameObject* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString("Lamp"));
    auto* lamp = object->AddComponent<LightSource2>();
    // Entry i has a red of i / 10, so the colour returned tells which entry was picked: 0.5 can
    // only be entry 5.
    lamp->BackgroundColor = reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), 6));
    for (int32_t i = 0; i < 6; ++i)
    {
        (*lamp->BackgroundColor)[i] = Color(float(i) / 10.0f, 0.0f, 0.0f, 1.0f);
    }
    using S = Game::LevelStyle;

    const struct
    {
        S style;
        // The entry is not the style's number. Storm takes the last entry, while Forest and Debug,
        // which have none of their own here, take entry 0.
        int32_t entry;
    } cases[] = {{S::Tropics, 0}, {S::Desert, 1}, {S::Swamp, 2}, {S::Storm, 5}, {S::Forest, 0}, {S::Debug, 0}};

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(lamp->SetBackgroundColor(c.style).r, float(c.entry) / 10.0f) << int32_t(c.style);
    }

    // The frame starts the lamp, and starting makes it the active one. The orb, started a frame
    // later, takes its place.
    RunFrames(1);
    EXPECT_EQ(LightSource2::Active, lamp);
    GameObject* later = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(later, Managed::NewString("Orb"));
    auto* orb = later->AddComponent<LightSource2>();
    orb->IsOrb = true;
    RunFrames(1);
    EXPECT_EQ(LightSource2::Active, orb);
    Game::LevelObject* record = orb->GenerateType();
    // The kind must be right before the cast below, which checks nothing itself.
    ASSERT_EQ(record->Kind, Game::LevelObjectKind::LightSource);
    EXPECT_TRUE(reinterpret_cast<Game::LightSource*>(record)->IsOrb);
}

TEST_F(Lamps, ASignsLateTextGetsItsLineBreaksAndTheSignBobs)
{
    GameObject* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString("Sign"));
    object->get_transform()->set_position(Vector3(200.0f, 300.0f, 0.0f));
    auto* sign = object->AddComponent<InfoDialog>();
    // The sign has started and run with no text by now, so the text set next arrives late and has
    // to be picked up by a later frame.
    RunFrames(3);
    const std::string marker = SceneNames::kInfoLineBreakMarker;
    // One marker stands between the sentences and one at the end, so replacing just the first
    // would fail.
    sign->Text = Managed::NewString("Grab a critter." + marker + "Flick it." + marker);
    RunFrames(1);
    std::string fixed = "Grab a critter.";
    fixed.append(SceneNames::kInfoLineSeparator).append("Flick it.").append(SceneNames::kInfoLineSeparator);
    EXPECT_EQ(Managed::ToUtf8(sign->Text), fixed);
    const float y = object->get_transform()->get_position().y;
    // The bob swings around the starting height of 300 by at most 16, so between 284 and 316.
    EXPECT_NEAR(y, 300.0f + std::sin(sign->timer) * 16.0f, 1e-3f);
    // With a timer of 0 the sine is 0 and a sign that never moved would pass the check above.
    EXPECT_GT(sign->timer, 0.0f);

    Game::LevelObject* record = sign->GenerateType();
    ASSERT_EQ(record->Kind, Game::LevelObjectKind::InfoPoint);
    EXPECT_EQ(reinterpret_cast<Game::InfoPoint*>(record)->Message, sign->Text);
}
} // namespace

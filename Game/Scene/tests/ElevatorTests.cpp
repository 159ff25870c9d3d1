// The exit elevator on a level built in code: capture through its trigger, the activator signal
// and its door sound, the doors' travel, the published interior and its record.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/FaceDir.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/Scene/tests/LevelEndFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Delegates.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Game::Scene;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

class Elevators : public SceneTesting::LevelEndScene
{
protected:
    void SetUp() override
    {
        SceneTesting::LevelEndScene::SetUp();
        StartRules();
    }

    static Vector4f GlobalRect()
    {
        const auto& vectors = Prismark::GetGlobalPropertySheet()->GetVectors();
        const auto it = vectors.find(FastPropertyName(SceneNames::kElevatorRectGlobal));
        return it != vectors.end() ? it->second : Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    }

    static void SetGlobalRect(float v)
    {
        VorlaEngine::Shader::SetGlobalVector(Managed::NewString(SceneNames::kElevatorRectGlobal),
                                             VorlaEngine::Vector4(v, v, v, v));
    }

    // A button's level object sending the activator signal as itself.
    LevelObject2* Button(int32_t id)
    {
        auto* button = NewObject("Button")->AddComponent<LevelObject2>();
        button->UniqueID = id;
        return button;
    }

    static void Signal(LevelObject2* sender, bool on)
    {
        sender->Enabled = on;
        InputOutput::SendMessage(Managed::NewString(SceneNames::kActivatorSignal), sender->AsObject(), nullptr);
    }

    RulesSP* Rules() { return reinterpret_cast<RulesSP*>(LevelLoader::LevelCurrent->Rules); }
};

TEST_F(Elevators, ACritterLyingInTheClosedCabinIsCapturedOnceWhenTheDoorsOpen)
{
    Elevator2* elevator = AddElevator(640.0f, false);
    elevator->Activator = 7;
    Critter2* critter = AddCritter(640.0f);
    // Still outside, so the level goes on and the saved critter stays.
    AddCritter(100.0f);
    auto* renderer = critter->GetComponent<VorlaEngine::SpriteRenderer>();
    renderer->set_sortingLayerName(Managed::NewString(SceneNames::kBackgroundSortingLayer));
    StepFor(0.5f);
    EXPECT_FALSE(critter->Captured) << "closed doors capture nothing";

    const int32_t cabin = elevator->Renderer->get_sortingOrder();
    Signal(Button(7), true);
    EXPECT_TRUE(elevator->Enabled);
    RunFrames(1);
    ASSERT_TRUE(critter->Captured) << "trigger-stay reports it on the first step";
    EXPECT_FALSE(critter->IsGrabbable);
    EXPECT_EQ(critter->get_gameObject()->get_layer(), Elevator2::kCapturedLayer);
    VorlaEngine::Material* material = renderer->get_material();
    ASSERT_TRUE(Object::op_Implicit(material));
    EXPECT_NE(material, elevator->DefaultMaskMaterial) << "a copy of its own";
    EXPECT_EQ(material->get_shader(), elevator->DefaultMaskMaterial->get_shader());
    EXPECT_EQ(Managed::ToUtf8(material->get_shader()->get_name()), "Game/Elevator Mask");
    EXPECT_GE(renderer->get_sortingOrder(), cabin);
    EXPECT_LT(renderer->get_sortingOrder(), cabin + Elevator2::kCapturedOrderSpan);
    auto* named = NewObject("Layer")->AddComponent<VorlaEngine::SpriteRenderer>();
    named->set_sortingLayerName(Managed::NewString(SceneNames::kElevatorSortingLayer));
    EXPECT_EQ(renderer->get_sortingLayerID(), named->get_sortingLayerID());
    // The closing doors cover it: on its layer, above every captured critter.
    for (VorlaEngine::GameObject* door : {elevator->DoorL, elevator->DoorR})
    {
        auto* panel = door->GetComponent<VorlaEngine::SpriteRenderer>();
        EXPECT_EQ(panel->get_sortingLayerID(), renderer->get_sortingLayerID());
        EXPECT_GE(panel->get_sortingOrder(), cabin + Elevator2::kCapturedOrderSpan);
    }
    StepFor(0.5f);
    EXPECT_EQ(Rules()->CrittersSaved, 1) << "captured once";
    EXPECT_EQ(Rules()->ListSaved->Count(), 1);
}

// The cabin has no walls: a captured critter would walk on out of its far side, out of the mask and
// against the level's wall, where critters thrown after it landed on it and stuck. It turns back at
// the doorway's sides instead.
TEST_F(Elevators, ACapturedCritterWalksToAndFroInsideTheDoorway)
{
    Elevator2* elevator = AddElevator(640.0f, true);
    Critter2* critter = AddCritter(560.0f);
    // As on the prefab: the critter faces the way it moves, and walks the way it faces.
    critter->get_gameObject()->AddComponent<Game::Scene::FaceDir>();
    AddCritter(100.0f);
    RunFrames(1);
    const VorlaEngine::Bounds doorway = elevator->IngameCollider->get_bounds();
    bool captured = false;
    int32_t turns = 0;
    float facing = 1.0f;
    for (int32_t frame = 0; frame < 480; ++frame)
    {
        RunFrames(1);
        captured = captured || critter->Captured;
        if (captured)
        {
            if (critter->vecWalk.x * facing < 0.0f)
            {
                ++turns;
                facing = -facing;
            }
            const VorlaEngine::Bounds own = critter->Collider->get_bounds();
            ASSERT_GT(own.max().x, doorway.min().x) << "frame " << frame;
            ASSERT_LT(own.min().x, doorway.max().x) << "frame " << frame;
        }
    }
    EXPECT_TRUE(captured);
    EXPECT_GE(turns, 2) << "turned back at both sides";
}

TEST_F(Elevators, ADeadCritterIsNotCapturedAndAForeignSignalChangesNothing)
{
    Elevator2* elevator = AddElevator(640.0f, true);
    elevator->Activator = 3;
    Critter2* dead = AddCritter(640.0f);
    dead->Kill(Game::DeathType::Drowned);
    StepFor(0.5f);
    EXPECT_FALSE(dead->Captured);
    EXPECT_EQ(Rules()->CrittersSaved, 0);

    Signal(Button(4), false);
    EXPECT_TRUE(elevator->Enabled) << "another button's signal";
    Signal(Button(3), false);
    EXPECT_FALSE(elevator->Enabled);
}

// The prefab's audio source had no clip, so every capture reported that only custom filters can be
// played. It plays the capture clip of the sound manager; without that clip the manager's one line
// about the missing name is all a capture reports.
TEST_F(Elevators, EachCaptureSoundsTheCaptureClipAndAMissingClipIsReportedOnce)
{
    SceneTesting::SceneClips clips;
    for (const bool withClip : {true, false})
    {
        SCOPED_TRACE(withClip ? "with the clip" : "without it");
        SoundManager::Instance->AllSounds =
            withClip ? clips.Array({SceneNames::kElevatorCaptureSound}) : clips.Array({SceneNames::kZapSound});
        Elevator2* elevator = AddElevator(withClip ? 640.0f : 1040.0f, true);
        // As a level record's properties give it: the prefab's own source.
        elevator->AudioSource = elevator->GetComponent<VorlaEngine::AudioSource>();
        ASSERT_NE(elevator->AudioSource, nullptr);
        // Still outside, so the level goes on.
        AddCritter(100.0f);
        SceneTesting::RecordConsoleLines();
        Critter2* first = AddCritter(Doorway(elevator).x);
        Critter2* second = AddCritter(Doorway(elevator).x + 20.0f);
        StepFor(0.5f);
        SceneTesting::StopRecordingConsoleLines();
        ASSERT_TRUE(first->Captured);
        ASSERT_TRUE(second->Captured);
        EXPECT_FALSE(SceneTesting::Logged("Only custom filters"));
        VorlaEngine::AudioClip* clip = elevator->AudioSource->get_clip();
        if (withClip)
        {
            ASSERT_TRUE(Object::op_Implicit(clip));
            EXPECT_EQ(Managed::ToUtf8(clip->get_name()), SceneNames::kElevatorCaptureSound);
        }
        else
        {
            EXPECT_FALSE(Object::op_Implicit(clip));
            // The manager names a missing clip once a run, so an earlier test may have had the line.
            EXPECT_LE(SceneTesting::LinesWith(SceneNames::kElevatorCaptureSound), 1u);
        }
    }
}

TEST_F(Elevators, TheDoorSoundPlaysOnlyWhenClosedDoorsOpen)
{
    Elevator2* elevator = AddElevator(640.0f, false);
    elevator->Activator = 5;
    RunFrames(1);
    LevelObject2* button = Button(5);
    SoundManager* sound = SoundManager::Instance;
    const int32_t before = sound->OnceCount;
    Signal(button, true);
    EXPECT_EQ(sound->OnceCount, before + 1) << "opening from closed";
    Signal(button, true);
    Signal(button, false);
    Signal(button, false);
    EXPECT_EQ(sound->OnceCount, before + 1);
    elevator->Unsubscribe();
    Signal(button, true);
    EXPECT_FALSE(elevator->Enabled) << "unsubscribed";
}

TEST_F(Elevators, TheDoorsTravelFortyEightUnitsAtSixtyFourASecond)
{
    Elevator2* elevator = AddElevator(640.0f, true);
    RunFrames(1);
    const Vector3 doorway = Doorway(elevator);
    EXPECT_EQ(elevator->vecDoorL, doorway - Vector3(48.0f, 0.0f, 0.0f));
    EXPECT_EQ(elevator->vecDoorR, doorway + Vector3(48.0f, 0.0f, 0.0f));
    StepFor(0.5f);
    const float halfway = doorway.x - elevator->DoorL->get_transform()->get_position().x;
    EXPECT_NEAR(halfway, 32.0f + 64.0f / 60.0f, 1.2f);
    StepFor(0.5f);
    EXPECT_EQ(elevator->DoorL->get_transform()->get_position(), elevator->vecDoorL);
    EXPECT_EQ(elevator->DoorR->get_transform()->get_position(), elevator->vecDoorR);
    EXPECT_FALSE(elevator->get_AreDoorsClosed());
    elevator->Enabled = false;
    StepFor(0.7f);
    EXPECT_FALSE(elevator->get_AreDoorsClosed());
    StepFor(0.1f);
    EXPECT_TRUE(elevator->get_AreDoorsClosed()) << "about 0.75 s";
    EXPECT_GT(elevator->DoorL->GetComponent<VorlaEngine::SpriteRenderer>()->get_sortingOrder(),
              elevator->DoorR->GetComponent<VorlaEngine::SpriteRenderer>()->get_sortingOrder());
}

TEST_F(Elevators, TheInteriorIsPublishedFirstAndWhenTheCabinMovesOnly)
{
    SetGlobalRect(-5.0f);
    Elevator2* elevator = AddElevator(640.0f, true);
    EXPECT_EQ(elevator->vecLastPos, Vector3(-9999.0f, -9999.0f, 0.0f));
    RunFrames(1);
    const Vector4f first = GlobalRect();
    const Vector3 nw = CamMobile::Instance->Camera->WorldToScreenPoint(elevator->NW->get_transform()->get_position());
    const Vector3 se = CamMobile::Instance->Camera->WorldToScreenPoint(elevator->SE->get_transform()->get_position());
    EXPECT_FLOAT_EQ(first.x, nw.x);
    EXPECT_FLOAT_EQ(first.y, nw.y);
    EXPECT_FLOAT_EQ(first.z, se.x);
    EXPECT_FLOAT_EQ(first.w, se.y);
    EXPECT_GT(first.y, first.w) << "the upper-left corner stands higher on the screen";

    SetGlobalRect(-5.0f);
    RunFrames(3);
    EXPECT_EQ(GlobalRect().x, -5.0f) << "a resting cabin publishes nothing";
    elevator->get_transform()->set_position(elevator->get_transform()->get_position() + Vector3(0.0f, 10.0f, 0.0f));
    RunFrames(1);
    EXPECT_FLOAT_EQ(GlobalRect().x, first.x);
    EXPECT_NEAR(GlobalRect().y, first.y + (nw.y - se.y) / 16.0f, 0.01f);
}

// The doorway is the middle of the cabin's picture, where the record places the cabin: its foot is
// the cabin's, not below the floor. The doors are drawn through the mask, clipped to the interior
// between the markers, which are the doorway's corners; closed, the two half panels cover it whole.
TEST_F(Elevators, TheDoorsAreClippedToTheDoorwayInTheMiddleOfTheCabin)
{
    Elevator2* elevator = AddElevator(640.0f, true);
    RunFrames(1);
    auto* cabin = elevator->get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
    ASSERT_NE(cabin, nullptr);
    const VorlaEngine::Bounds trigger = elevator->IngameCollider->get_bounds();
    EXPECT_NEAR(trigger.center().x, cabin->get_bounds().center().x, 0.5f);
    EXPECT_NEAR(trigger.center().y, cabin->get_bounds().center().y, 0.5f);
    EXPECT_NEAR(trigger.min().y, kFloorTop, 0.5f) << "the doorway stands on the floor";
    EXPECT_NEAR(elevator->NW->get_transform()->get_position().x, trigger.min().x, 0.5f);
    EXPECT_NEAR(elevator->NW->get_transform()->get_position().y, trigger.max().y, 0.5f);
    EXPECT_NEAR(elevator->SE->get_transform()->get_position().x, trigger.max().x, 0.5f);
    EXPECT_NEAR(elevator->SE->get_transform()->get_position().y, trigger.min().y, 0.5f);
    for (VorlaEngine::GameObject* door : {elevator->DoorL, elevator->DoorR})
    {
        auto* renderer = door->GetComponent<VorlaEngine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->get_material(), nullptr);
        EXPECT_EQ(renderer->get_material()->get_shader(), elevator->DefaultMaskMaterial->get_shader())
            << "an open door slides behind the frame";
        EXPECT_NEAR(renderer->get_bounds().center().y, trigger.center().y, 0.5f);
    }
}

TEST_F(Elevators, ItsRecordIsAnElevatorAndTheEditorPlacesTheDoors)
{
    Elevator2* elevator = AddElevator(640.0f, true);
    RunFrames(1);
    Game::LevelObject* record = elevator->GenerateType();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Managed::IsInstanceOf(record, Managed::ClassOf<Game::Elevator>()));
    EXPECT_FALSE(elevator->LevelEditorCollider->get_enabled());
    EXPECT_TRUE(elevator->IngameCollider->get_enabled());
    EXPECT_TRUE(elevator->IngameCollider->get_isTrigger());

    elevator->Enabled = false;
    elevator->ToggleInEditor();
    EXPECT_EQ(elevator->DoorL->get_transform()->get_position(), Doorway(elevator));
    elevator->Enabled = true;
    elevator->ToggleInEditor();
    EXPECT_EQ(elevator->DoorR->get_transform()->get_position(), Doorway(elevator) + Vector3(48.0f, 0.0f, 0.0f));
    EXPECT_EQ(elevator->Renderer->get_sortingOrder(), 0);
}
} // namespace

// The touch controller over a hand-built stage: picking by sorting layer and order, the presses that
// glass, info points and the dark consume, the sideways drag and its obstacle test, the mouse and the
// two-finger schemes, and the aim bars.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using Phase = SceneTesting::ScenePlayFixture::Phase;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Mouse buttons travel through the same Down and Up calls as keyboard keys, so a button is just
// another key code here.
constexpr int32_t kMouseLeft = 323;
constexpr int32_t kMouseRight = 324;

// Starts each test in mouse mode with a live Input2 and Target2 and no level current. Tests place
// objects with Body and Box, feed the pointer, keys or fingers for the present frame, and then run
// frames to let the controller see them. Layers matter: Body uses layer 0, while solids, lit areas
// and handicap zones are plain boxes on layers 16, 24 and 25.
class InputControl : public SceneTesting::ScenePlayFixture
{
protected:
    // The mobile flag is stored before the base set-up and the first frames, so the scene starts
    // in mouse mode. Target2 is added afterwards and needs a frame of its own before
    // Target2::Instance is checked.
    void SetUp() override
    {
        SetMobile(false);
        ScenePlayFixture::SetUp();
        RunFrames(2);
        input = m_Scene.input;
        ASSERT_NE(input, nullptr);
        ASSERT_EQ(Input2::Instance, input);
        target = NewObject("Target")->AddComponent<Target2>();
        RunFrames(1);
        ASSERT_EQ(Target2::Instance, target);
        // The value is a bit mask: 1 has only bit 0 set, which selects layer 0, where Body puts
        // its objects. Boxes on layers 16, 24 and 25 fall outside it.
        input->PhysObjectMask.set_value(1);
        std::vector<int32_t> ids;
        // The order of this list is the depth order, back to front: Background gets index 0, Level
        // 1 and Foreground 2. "Default" is left out on purpose, as the pick test needs a layer
        // that is not listed.
        for (const char* layer : {"Background", "Level", "Foreground"})
        {
            // A sorting layer's id is obtained by naming the layer on a renderer and reading the
            // id back, so a throwaway object serves for each name.
            SpriteRenderer* probe = NewObject("probe")->AddComponent<SpriteRenderer>();
            probe->set_sortingLayerName(Managed::NewString(layer));
            ids.push_back(probe->get_sortingLayerID());
            VorlaEngine::Object::Destroy(probe->get_gameObject());
        }
        input->SortLayerIDs = reinterpret_cast<Managed::ArrayOf<int32_t>*>(
            Managed::NewArray(Managed::GetCorlib().int32, int32_t(ids.size())));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            (*input->SortLayerIDs)[int32_t(i)] = ids[i];
        }
    }

    // Leaves the stored flag at 1 whatever the test did with it; the next SetUp writes its own 0
    // before anything else.
    void TearDown() override
    {
        SetMobile(true);
        ScenePlayFixture::TearDown();
    }

    // Writes the stored preference and not a field of the controller, so a test may also switch
    // schemes in the middle of a run.
    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    static GameObject* NewObject(const char* name)
    {
        // Allocation and construction are separate steps for managed objects; Construct must run
        // before a component is added or the transform is used.
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        return object;
    }

    // A box of `w` x `h` world units centred at (x, y) with a sprite renderer and a collider.
    static GameObject* Box(const char* name, float x, float y, float w, float h, int32_t layer)
    {
        GameObject* object = NewObject(name);
        object->set_layer(layer);
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_size(Vector2(w, h));
        return object;
    }

    // A grounded physics object on the level's sorting layer unless told otherwise.
    static PhysObject2* Body(const char* name, float x, float y, float w = 40.0f, float h = 40.0f,
                             const char* sortingLayer = "Level", int32_t order = 0)
    {
        GameObject* object = Box(name, x, y, w, h, 0);
        // The renderer is added here, since Box gives an object only its layer, position and
        // collider. Picking reports its result as a renderer, so tests compare against this one
        // through RendererOf.
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->set_sortingLayerName(Managed::NewString(sortingLayer));
        renderer->set_sortingOrder(order);
        auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
        // Without gravity the body stays where it was placed, so positions can be compared to a
        // thousandth of a unit.
        body->set_gravityScale(0.0f);
        auto* po = object->AddComponent<PhysObject2>();
        // The physics object's references are wired by hand; BoxCollider and Collider name the
        // same component.
        po->Rigidbody = body;
        po->BoxCollider = object->GetComponent<VorlaEngine::BoxCollider2D>();
        po->Collider = po->BoxCollider;
        // Only a grounded object can be selected by a press, so this flag decides whether most
        // tests get a DragObject at all.
        po->IsGrounded = true;
        // Held grounded: no floor is built under these objects.
        po->GroundDetector->set_enabled(false);
        return po;
    }

    static float X(VorlaEngine::Component* c) { return c->get_transform()->get_position().x; }

    static SpriteRenderer* RendererOf(VorlaEngine::Component* c)
    {
        return c->get_gameObject()->GetComponent<SpriteRenderer>();
    }

    // Design pixels map one to one to world units on the default screen; y is measured from the top.
    void Pointer(float x, float y) { m_Input.PointerTo(FramesRun(), x, 720.0f - y); }

    // The event is stamped with the present frame count, so it has to be queued before the
    // RunFrames call that should see it. The key counts as held until Up.
    void Down(int32_t key) { m_Input.KeyDown(FramesRun(), key); }

    void Up(int32_t key) { m_Input.KeyUp(FramesRun(), key); }

    Input2* input = nullptr;
    Target2* target = nullptr;
};

TEST_F(InputControl, TheTopmostPickGoesByLayerDepthThenOrderWithTiesToTheEarlierHit)
{
    struct Case
    {
        const char* what;
        const char* layerA;
        int32_t orderA;
        const char* layerB;
        int32_t orderB;
        bool expectB;
    };

    // Layer depth is compared first and order only breaks a tie. Foreground (index 2) with order 0
    // beats Level (index 1) with order 9. "Default" is unlisted and ranks with index 0 like
    // Background, so its order 5 wins over 0.
    const Case cases[] = {
        {"greater order on one layer", "Level", 0, "Level", 3, true},
        {"lower order on one layer", "Level", 3, "Level", 0, false},
        {"deeper layer beats order", "Foreground", 0, "Level", 9, false},
        {"an unlisted layer ranks as the first", "Default", 5, "Background", 0, false},
    };
    float x = 100.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PhysObject2* a = Body("A", x, 300.0f, 40.0f, 40.0f, c.layerA, c.orderA);
        PhysObject2* b = Body("B", x, 300.0f, 40.0f, 40.0f, c.layerB, c.orderB);
        RunFrames(1);
        SpriteRenderer* pick = input->TopmostPick(Vector3(x, 300.0f, 0.0f));
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick, RendererOf(c.expectB ? b : a));
        // Earlier pairs stay on the stage. Boxes 40 wide set 100 apart do not overlap, so each
        // point hits just its own pair.
        x += 100.0f;
    }
    EXPECT_EQ(input->TopmostPick(Vector3(1200.0f, 650.0f, 0.0f)), nullptr);

    // Equal ranks: the one the cast reported first.
    Body("C", 900.0f, 300.0f);
    Body("D", 900.0f, 300.0f);
    RunFrames(1);
    // A line from a point to itself is a point query. The expected winner is read from the cast's
    // own result, so the test does not assume whether C or D is reported first.
    auto* hits = VorlaEngine::Physics2D::LinecastAll(Vector2(900.0f, 300.0f), Vector2(900.0f, 300.0f), 1);
    ASSERT_EQ(hits->Length(), 2);
    EXPECT_EQ(input->TopmostPick(Vector3(900.0f, 300.0f, 0.0f)), RendererOf((*hits)[0].get_collider()));
}

TEST_F(InputControl, GlassInfoPointsAndTheDarkConsumeThePress)
{
    PhysObject2* glass = Body("Glass", 200.0f, 300.0f);
    Glass2* pane = glass->get_gameObject()->AddComponent<Glass2>();
    PhysObject2* info = Body("Info", 400.0f, 300.0f);
    info->get_gameObject()->AddComponent<InfoDialog>()->Text = Managed::NewString("a hint");
    PhysObject2* plain = Body("Plain", 600.0f, 300.0f);
    RunFrames(1);

    EXPECT_TRUE(input->InterceptedClick(RendererOf(glass)));
    // No frame has run since the press, so the timer still holds its full starting value and can
    // be compared exactly.
    EXPECT_FLOAT_EQ(pane->timer, pane->JitterTime) << "the press starts the wobble";
    EXPECT_TRUE(input->InterceptedClick(RendererOf(info)));
    ASSERT_NE(m_Scene.dialog->Text, nullptr);
    EXPECT_EQ(Managed::ToUtf8(m_Scene.dialog->Text->get_text()), "a hint");
    // The dialog is closed first, so the press on the plain object is judged with no hint open.
    m_Scene.dialog->Close();
    EXPECT_FALSE(input->InterceptedClick(RendererOf(plain)));
    EXPECT_EQ(Input2::LastInfoDialog, nullptr);

    // In a dark level only the lit areas take presses, but a held object may leave them.
    LightSource2* light = NewObject("Light")->AddComponent<LightSource2>();
    RunFrames(1);
    ASSERT_EQ(LightSource2::Active, light);
    // The lit area is a box on layer 24 covering x from 550 to 650: the point at 600 lies inside
    // it, the one at 200 in the dark.
    Box("Lit", 600.0f, 300.0f, 100.0f, 100.0f, 24);
    RunFrames(1);
    input->vecWorldLastTouch = Vector3(200.0f, 300.0f, 0.0f);
    EXPECT_TRUE(input->InputOutOfLitArea());
    input->vecWorldLastTouch = Vector3(600.0f, 300.0f, 0.0f);
    EXPECT_FALSE(input->InputOutOfLitArea());
    input->vecWorldLastTouch = Vector3(200.0f, 300.0f, 0.0f);
    // The same dark point as before is now accepted, because an object is held.
    target->DragObject = plain;
    EXPECT_FALSE(input->InputOutOfLitArea());
}

TEST_F(InputControl, HandicapZonesStandForTheirObjectsAndAZoneWithoutItsComponentIsSkipped)
{
    PhysObject2* po = Body("Critter", 300.0f, 300.0f, 20.0f, 20.0f);
    GameObject* zoneObject = Box("Zone", 300.0f, 300.0f, 120.0f, 120.0f, 25);
    HandicapZone* zone = zoneObject->AddComponent<HandicapZone>();
    zone->po2 = po;
    Box("Bare zone", 300.0f, 300.0f, 140.0f, 140.0f, 25);
    RunFrames(1);
    // The zone reaches from x 240 to 360 and the bare one from 230 to 370. At 350 both are hit and
    // the one with the component answers for its critter, whose own box ends at 310; at 365 only
    // the bare one is left.
    EXPECT_EQ(Input2::CheckHandicapZone(Vector3(350.0f, 300.0f, 0.0f)), RendererOf(po));
    EXPECT_EQ(Input2::CheckHandicapZone(Vector3(365.0f, 300.0f, 0.0f)), nullptr) << "only the bare zone is there";

    // On mobile an empty pick falls back to the zone and selects its object.
    SetMobile(true);
    // The scene was started with the mobile flag off, so the two finger records are supplied here
    // before the first touch.
    input->TouchGrab = Touch::New();
    input->TouchAim = Touch::New();
    Finger(1, Phase::Began, 350.0f, 300.0f);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, po);
    // Index is the finger's place in the current touch list, not its id: finger 1 is the only
    // touch and sits at 0.
    EXPECT_EQ(input->TouchGrab->Index, 0);
    Finger(1, Phase::Ended, 350.0f, 300.0f);
    RunFrames(2);
    EXPECT_EQ(target->DragObject, nullptr);
}

TEST_F(InputControl, TheDragStepIsRefusedWholeByASolidAndSlidesAlongAWallItTouches)
{
    PhysObject2* po = Body("Crate", 300.0f, 300.0f, 40.0f, 40.0f);
    Box("Floor", 300.0f, 260.0f, 600.0f, 40.0f, 16); // flush under the crate
    Box("Wall", 400.0f, 300.0f, 20.0f, 200.0f, 16);  // 70 units to the right of the crate's side
    // With the controller disabled, its own update cannot drag or halt the crate; only the direct
    // DragObject calls below move it.
    input->set_enabled(false);
    RunFrames(1);
    target->DragObject = po;

    // One drag step, frames until a fixed step has taken it, then the body stops as the controller's
    // halt stops it.
    auto step = [&](float amount)
    {
        const float before = X(po);
        Input2::DragObject(po, amount);
        // The loop ends with the first frame that changes x. A refused step changes nothing and
        // uses up all three frames, which shows that no fixed step moved the crate late.
        for (int32_t frame = 0; frame < 3 && X(po) == before; ++frame)
        {
            RunFrames(1);
        }
        // A drag leaves the body with a velocity; unless it is cleared, the crate would coast on
        // and spoil the next position.
        po->Rigidbody->set_velocity(Vector2(0.0f, 0.0f));
    };
    step(0.5f);
    EXPECT_NEAR(X(po), 300.5f, 1e-3f) << "the floor under it does not block the slide";
    // The half-unit step moves the crate but is not counted as a drag for the double tap; the
    // 1.5-unit step below is.
    EXPECT_EQ(target->DragsForDoubleTap, 0);
    step(1.5f);
    EXPECT_NEAR(X(po), 302.0f, 1e-3f);
    EXPECT_EQ(target->DragsForDoubleTap, 1);
    // The crate's right side is at 322 and the wall begins at 390, so 68 units are free. A step of
    // 100 does not get shortened to 68; the crate stays at 302.
    step(100.0f);
    EXPECT_NEAR(X(po), 302.0f, 1e-3f) << "part of the way is free, the step is refused whole";
    // A refused step does not leave the crate stuck: moving away from the wall works at once, 302
    // - 1.8 = 300.2.
    step(-1.8f);
    EXPECT_NEAR(X(po), 300.2f, 1e-3f);
}

TEST_F(InputControl, APerpetualHaltHoldsTheBodyForAFifthOfASecondEvenAfterDeselection)
{
    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    RunFrames(1);
    target->DragObject = po;
    po->Rigidbody->set_velocity(Vector2(50.0f, 7.0f));
    input->HaltLateralMovement(true);
    EXPECT_FLOAT_EQ(po->Rigidbody->get_velocity().x, 0.0f);
    // Only the sideways speed is taken; the vertical 7 stays, so a halted object can still fall or
    // rise.
    EXPECT_FLOAT_EQ(po->Rigidbody->get_velocity().y, 7.0f);
    // The hold has to follow the body itself, as nothing is selected from here on.
    target->DragObject = nullptr;
    // Frames are a sixtieth of a second, so ten of them take about 0.17 s and stay inside the 0.2
    // s hold. The speed is set again before each frame to show that the halt keeps clearing it.
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        po->Rigidbody->set_velocity(Vector2(50.0f, 0.0f));
        RunFrames(1);
        EXPECT_FLOAT_EQ(po->Rigidbody->get_velocity().x, 0.0f) << "frame " << frame;
    }
    // Six more frames bring the total to 16, about 0.27 s, which is past the end of the hold.
    for (int32_t frame = 0; frame < 6; ++frame)
    {
        po->Rigidbody->set_velocity(Vector2(50.0f, 0.0f));
        RunFrames(1);
    }
    po->Rigidbody->set_velocity(Vector2(50.0f, 0.0f));
    RunFrames(1);
    EXPECT_GT(po->Rigidbody->get_velocity().x, 0.0f) << "the halt has ended";
}

TEST_F(InputControl, AnUnsetOriginBecomesTheTextureCentreAndIsStored)
{
    using VorlaEngine::Texture2D;
    // The texture table is shared static state, so the old pointer is kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test early and skip that.
    Managed::ArrayOf<Texture2D*>* saved = Game::MKMain::texDebug;
    auto* table = reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(Managed::NewArray(Managed::ClassOf<Texture2D>(), 4));
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, 96, 40);
    (*table)[3] = texture;
    Game::MKMain::texDebug = table;

    LevelObject2* lo = NewObject("Level object")->AddComponent<LevelObject2>();
    // Only x decides whether the origin is unset: with x at 0 the y of 9 is replaced too, giving
    // half of 96 x 40, which is (48, 20).
    lo->origin = Vector2(0.0f, 9.0f);
    lo->TextureID = 3;
    const Vector2 origin = lo->get_Origin();
    EXPECT_FLOAT_EQ(origin.x, 48.0f) << "an x of 0 is unset whatever the y";
    EXPECT_FLOAT_EQ(origin.y, 20.0f);
    EXPECT_FLOAT_EQ(lo->origin.x, 48.0f) << "stored";
    // The reverse case: x is 5, so the origin counts as set although y is 0.
    lo->origin = Vector2(5.0f, 0.0f);
    EXPECT_FLOAT_EQ(lo->get_Origin().x, 5.0f);
    lo->origin = Vector2(0.0f, 0.0f);
    // Slot 0 of the new table was never filled, so there is no texture and the origin stays at
    // zero.
    lo->TextureID = 0;
    EXPECT_FLOAT_EQ(lo->get_Origin().x, 0.0f) << "no texture, nothing to measure";
    // The table is restored before the texture is destroyed, so texDebug does not lead to a dead
    // texture.
    Game::MKMain::texDebug = saved;
    Texture2D::DestroyImmediate(texture);
}

TEST_F(InputControl, TheMouseSelectsAimsAndFlicksWithTheRightButton)
{
    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    RunFrames(1);
    // Releasing the right button with nothing selected does nothing.
    Pointer(800.0f, 500.0f);
    Down(kMouseRight);
    RunFrames(1);
    Up(kMouseRight);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr);
    EXPECT_FALSE(target->IsFlicking);

    // Pressing it over a grounded object selects and aims in the same update.
    Pointer(300.0f, 300.0f);
    Down(kMouseRight);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, po);
    EXPECT_TRUE(target->IsFlicking);
    // The button is still down while the pointer moves, so this changes the aim and keeps the
    // selection.
    Pointer(200.0f, 250.0f);
    RunFrames(1);
    EXPECT_NEAR(Input2::MouseWorldPosition.x, 200.0f, 0.5f);
    Up(kMouseRight);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr);
    EXPECT_FALSE(target->IsFlicking);

    // The shake's offset is taken off the pointer's world point.
    CamShake2* shake = NewObject("Shake")->AddComponent<CamShake2>();
    RunFrames(1);
    // The offset is subtracted on both axes: 500 - 10 = 490 and 400 - (-4) = 404.
    shake->CurrentOffset = Vector3(10.0f, -4.0f, 0.0f);
    Pointer(500.0f, 400.0f);
    RunFrames(1);
    EXPECT_NEAR(Input2::MouseWorldPosition.x, 490.0f, 0.5f);
    EXPECT_NEAR(Input2::MouseWorldPosition.y, 404.0f, 0.5f);
}

TEST_F(InputControl, EscapeReachesThePauseOnlyWhileALevelIsCurrentAndADoneLevelStopsEverything)
{
    ASSERT_EQ(LevelLoader::LevelCurrent, nullptr);
    m_Input.Press(FramesRun(), 27);
    RunFrames(2);
    EXPECT_FALSE(m_Scene.pause->IsPaused);

    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    RunFrames(1);
    // LevelDone is static and outlives the test, so it is set back to false below; the check in
    // between must stay an EXPECT for that line to be reached.
    Rules2::LevelDone = true;
    Pointer(300.0f, 300.0f);
    Down(kMouseLeft);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr) << "a done level takes no input";
    Rules2::LevelDone = false;
    Up(kMouseLeft);
    RunFrames(1);
    (void)po;
}

// The screen size is set in the constructor because SetUp already builds and runs the scene. The
// world view keeps its 1280 units of width, which makes two pixels to a unit.
class WideScreenInput : public InputControl
{
protected:
    WideScreenInput()
    {
        m_Screen.width = 2560;
        m_Screen.height = 1440;
    }
};

TEST_F(WideScreenInput, AMouseDragCountsThePointersMovementInScreenPixels)
{
    ASSERT_FLOAT_EQ(CamMobile::Width, 1280.0f);
    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    RunFrames(1);
    // The first finger is the left button here; two screen pixels a world unit.
    Finger(1, Phase::Began, 600.0f, 600.0f);
    RunFrames(1);
    ASSERT_EQ(target->DragObject, po);
    // Finger takes screen pixels: (600, 600) is world (300, 300). Moving by 2 pixels is one world
    // unit of travel, yet the crate moves 2 units, since the drag takes the pixel count as its
    // amount.
    Finger(1, Phase::Moved, 602.0f, 600.0f);
    RunFrames(2);
    EXPECT_NEAR(X(po), 302.0f, 1e-3f) << "a world unit of pointer travel is two on 2560 pixels";
    Finger(1, Phase::Ended, 602.0f, 600.0f);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr);
}

// The same stage under the touch schemes, with both finger records free and a level current.
class TouchControl : public InputControl
{
protected:
    // The flag can only be raised after InputControl::SetUp, which writes 0 itself.
    void SetUp() override
    {
        InputControl::SetUp();
        SetMobile(true);
        input->TouchGrab = Touch::New();
        input->TouchAim = Touch::New();
        ASSERT_EQ(CamMobile::Instance->SimulateMobileMode, SimMobileMode::Off);
        // The bars show only while a level is current.
        LevelLoader::LevelCurrent = Game::Level::New();
    }

    void TearDown() override
    {
        // The current level is static, so it is cleared here; the mouse tests rely on finding
        // none.
        LevelLoader::LevelCurrent = nullptr;
        InputControl::TearDown();
    }

    // Every finger record is free or follows a finger on the screen.
    void ExpectRecordsValid()
    {
        for (Touch* t : {input->TouchGrab, input->TouchAim})
        {
            // An index of -1 marks a free record. The touch list shrinks when a finger lifts, so a
            // stale index would show up as one at or past the touch count.
            if (t->Index != -1)
            {
                EXPECT_LT(t->Index, VorlaEngine::Input::get_touchCount());
            }
        }
    }
};

TEST_F(TouchControl, AGrabFingerAndAnAimFingerFlickWhicheverLiftsFirst)
{
    struct Case
    {
        const char* what;
        int64_t lifted;
    };

    for (const Case c : {Case{"aim finger lifts", 2}, Case{"grab finger lifts", 1}})
    {
        SCOPED_TRACE(c.what);
        PhysObject2* po = Body("Crate", 300.0f, 300.0f);
        RunFrames(1);
        Finger(1, Phase::Began, 300.0f, 300.0f);
        RunFrames(1);
        ASSERT_EQ(target->DragObject, po);
        EXPECT_FALSE(target->IsFlicking);
        Finger(2, Phase::Began, 900.0f, 300.0f);
        RunFrames(1);
        EXPECT_TRUE(target->IsFlicking);
        // The second finger sits at place 1 in the touch list while the first is still down.
        EXPECT_EQ(input->TouchAim->Index, 1);
        Finger(c.lifted, Phase::Ended, c.lifted == 1 ? 300.0f : 900.0f, 300.0f);
        RunFrames(1);
        EXPECT_EQ(target->DragObject, nullptr);
        EXPECT_FALSE(target->IsFlicking);
        ExpectRecordsValid();
        // 3 - lifted is the id of the other finger: 1 for 2 and 2 for 1. Lifting it empties the
        // touch list before the next case.
        Finger(3 - c.lifted, Phase::Ended, 0.0f, 0.0f);
        RunFrames(2);
        // The next case builds its crate on the same spot, where a leftover one would compete for
        // the pick.
        VorlaEngine::Object::Destroy(po->get_gameObject());
        RunFrames(1);
    }
}

TEST_F(TouchControl, AnAirborneObjectIsGrabbedWithoutSelectionAndEmptySpaceShowsTheBars)
{
    PhysObject2* po = Body("Critter", 300.0f, 300.0f);
    po->IsGrounded = false;
    RunFrames(1);
    Finger(1, Phase::Began, 300.0f, 300.0f);
    RunFrames(1);
    // The finger is taken by the grab record even though the object is in the air, but nothing is
    // selected. The second finger therefore goes to the aim record and has nothing to flick.
    EXPECT_EQ(input->TouchGrab->Index, 0);
    EXPECT_EQ(target->DragObject, nullptr);
    Finger(2, Phase::Began, 900.0f, 300.0f);
    RunFrames(1);
    EXPECT_EQ(input->TouchAim->Index, 1);
    EXPECT_FALSE(target->IsFlicking);
    Finger(1, Phase::Ended, 300.0f, 300.0f);
    Finger(2, Phase::Ended, 900.0f, 300.0f);
    RunFrames(3);

    // The first finger on empty space goes straight to the aim record and leaves the grab record
    // up, which is what brings in the bars.
    Finger(3, Phase::Began, 900.0f, 500.0f);
    RunFrames(1);
    EXPECT_TRUE(input->TouchGrab->get_IsUp());
    EXPECT_EQ(input->TouchAim->Index, 0);
    EXPECT_TRUE(input->bAimBordersVisible);
    EXPECT_FALSE(target->IsFlicking);
}

// A body that draws its picture on a child (the boss's time bomb rolls its own) is picked by a touch
// on its collider like any other: the pick found no renderer on the collider's object and the bomb
// could not be thrown back.
TEST_F(TouchControl, ABodyWhosePictureIsAChildIsPickedByATouch)
{
    PhysObject2* po = Body("Bomb", 300.0f, 300.0f);
    // The body's own renderer has to be gone before the touch, so that the child's is the only one
    // the pick can return.
    VorlaEngine::Object::DestroyImmediate(RendererOf(po));
    GameObject* picture = NewObject("Picture");
    // With false the child keeps its local offset of zero and lands on the body's centre instead
    // of staying at the world origin.
    picture->get_transform()->SetParent(po->get_transform(), false);
    auto* drawn = picture->AddComponent<SpriteRenderer>();
    drawn->set_sortingLayerName(Managed::NewString("Level"));
    RunFrames(1);
    EXPECT_EQ(input->TopmostPick(Vector3(300.0f, 300.0f, 0.0f)), drawn);
    Finger(1, Phase::Began, 300.0f, 300.0f);
    RunFrames(1);
    EXPECT_EQ(target->DragObject, po);
    Finger(1, Phase::Ended, 300.0f, 300.0f);
    RunFrames(2);
}

TEST_F(TouchControl, AHeldObjectThatLeavesTheGroundIsDroppedAndTheGrabFingerDrags)
{
    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    RunFrames(1);
    Finger(1, Phase::Began, 300.0f, 300.0f);
    RunFrames(1);
    ASSERT_EQ(target->DragObject, po);
    // On the default screen a pixel is a world unit, so 1.5 pixels of finger travel move the crate
    // by 1.5.
    Finger(1, Phase::Moved, 301.5f, 300.0f);
    RunFrames(2);
    EXPECT_NEAR(X(po), 301.5f, 1e-3f);
    // The finger stays down; losing the ground alone ends the selection. The ground detector is
    // off, so the flag keeps this value.
    po->IsGrounded = false;
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr);
}

// Also after an aim finger was lifted earlier (a touch on empty space, or the second finger of the
// throw before): that finger's lift once stayed on its record, so the double tap flicked at its second
// touch with the aim of the throw before, and the halt of the first tap's release then took the
// throw's sideways speed (the critter flew straight up).
TEST_F(TouchControl, InDoubleTapAimingOneFingerAimsAndLiftingItFlicks)
{
    for (const bool aimedBefore : {false, true})
    {
        SCOPED_TRACE(aimedBefore ? "after an aim finger's lift" : "first touches");
        PhysObject2* po = Body("Crate", 300.0f, 300.0f);
        RunFrames(1);
        if (aimedBefore)
        {
            // A finger on empty space uses the aim record, and its lift must not be left there for
            // the double tap below.
            Finger(5, Phase::Began, 900.0f, 500.0f);
            RunFrames(1);
            ASSERT_EQ(input->TouchAim->Index, 0);
            Finger(5, Phase::Ended, 900.0f, 500.0f);
            // Forty frames, about two thirds of a second, put that lift well before the first tap.
            RunFrames(40);
        }
        // A tap, a release and a second touch on the same object.
        Finger(1, Phase::Began, 300.0f, 300.0f);
        RunFrames(1);
        Finger(1, Phase::Ended, 300.0f, 300.0f);
        RunFrames(2);
        ASSERT_EQ(target->DragObject, nullptr);
        Finger(3, Phase::Began, 300.0f, 300.0f);
        // The second frame matters: a flick fired by the second touch itself would already have
        // cleared DragObject here.
        RunFrames(2);
        ASSERT_EQ(target->DragObject, po) << "no flick before the finger lifts";
        ASSERT_TRUE(target->DoubleTapAiming);
        EXPECT_TRUE(target->IsFlicking);
        EXPECT_FALSE(input->TouchAim->JustUp);
        Finger(3, Phase::Moved, 250.0f, 260.0f);
        RunFrames(1);
        EXPECT_NEAR(Input2::MouseWorldPosition.x, 250.0f, 0.5f);
        Finger(3, Phase::Ended, 250.0f, 260.0f);
        RunFrames(1);
        EXPECT_EQ(target->DragObject, nullptr);
        EXPECT_FALSE(target->IsFlicking);
        // The pause sets the taps of this pass well apart from those of the next.
        RunFrames(40);
        VorlaEngine::Object::Destroy(po->get_gameObject());
        RunFrames(1);
    }
}

TEST_F(TouchControl, TheAlternativeSchemeDragsWithBothFingersWithoutTheObstacleTest)
{
    PhysObject2* po = Body("Crate", 300.0f, 300.0f);
    // A trigger on the solid layer: the obstacle test would see it, the body does not collide.
    Box("Solid", 321.0f, 300.0f, 10.0f, 200.0f, 16)->GetComponent<VorlaEngine::BoxCollider2D>()->set_isTrigger(true);
    // The enabled controller would handle the same fingers with its regular scheme. It is switched
    // off and updateMobile2 is called by hand after each frame, once that frame's touches are in.
    input->set_enabled(false);
    RunFrames(1);
    auto frame = [&]
    {
        RunFrames(1);
        input->updateMobile2();
    };
    Finger(1, Phase::Began, 300.0f, 300.0f);
    frame();
    ASSERT_EQ(target->DragObject, po);
    EXPECT_TRUE(target->IsFlicking) << "the grab finger alone aims";
    Finger(2, Phase::Began, 900.0f, 300.0f);
    // In this scheme the aim follows the number of fingers: one finger aims, a second turns aiming
    // off and makes it a drag, and lifting the second aims again.
    frame();
    EXPECT_FALSE(target->IsFlicking);
    Finger(1, Phase::Moved, 301.5f, 300.0f);
    frame();
    RunFrames(2); // a fixed step has run

    EXPECT_NEAR(X(po), 301.5f, 1e-3f) << "the wall is not tested";
    Finger(2, Phase::Ended, 900.0f, 300.0f);
    frame();
    EXPECT_TRUE(target->IsFlicking);
    Finger(1, Phase::Ended, 301.5f, 300.0f);
    frame();
    EXPECT_EQ(target->DragObject, nullptr);
    EXPECT_FALSE(target->IsFlicking);
}

TEST_F(TouchControl, TheBarsSlideInOverHalfASecondAndBackFromWhereTheyAre)
{
    ASSERT_NE(input->AimBorderRenderer, nullptr);
    SpriteRenderer* left = (*input->AimBorderRenderer)[0];
    // At rest the left bar's centre is half its width left of the view's edge, so it lies just
    // outside. Fully in, it has moved by one whole width.
    const float rest = X(left);
    EXPECT_FALSE(left->get_enabled());
    EXPECT_NEAR(rest, -input->AimBorderWidth * 0.5f, 1e-3f);
    Finger(1, Phase::Began, 900.0f, 500.0f);
    // Half a second is 30 frames; the one extra makes sure the progress has reached AimBorderTime.
    RunFrames(31);
    EXPECT_TRUE(left->get_enabled());
    EXPECT_NEAR(input->fAim, input->AimBorderTime, 1e-4f);
    EXPECT_NEAR(X(left), rest + input->AimBorderWidth, 1e-3f);

    Finger(1, Phase::Ended, 900.0f, 500.0f);
    // Twelve frames are 0.2 s, taking the progress from 0.5 back to 0.3. The six frames after the
    // next touch add 0.1, giving 0.4; a slide restarted from nothing would stand at 0.1.
    RunFrames(12);
    EXPECT_NEAR(input->fAim, 0.3f, 0.02f);
    Finger(2, Phase::Began, 900.0f, 500.0f);
    RunFrames(6);
    EXPECT_NEAR(input->fAim, 0.4f, 0.02f) << "a new request reverses from the current progress";
    Finger(2, Phase::Ended, 900.0f, 500.0f);
    RunFrames(40);
    EXPECT_FALSE(left->get_enabled());
    EXPECT_NEAR(X(left), rest, 1e-3f);

    // Without a current level the bars hide.
    Finger(3, Phase::Began, 900.0f, 500.0f);
    RunFrames(10);
    EXPECT_TRUE(left->get_enabled());
    // The finger is still down here, so it is the missing level alone that hides the bars.
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(2);
    EXPECT_FALSE(left->get_enabled());
    Finger(3, Phase::Ended, 900.0f, 500.0f);
    RunFrames(2);
}
} // namespace

namespace
{
TEST_F(TouchControl, InACampaignLevelAFingerHeldOnEmptySpaceSlidesTheBarsToTheViewsEdges)
{
    // The level made by the fixture is dropped first, so the campaign level is loaded with none
    // current.
    LevelLoader::LevelCurrent = nullptr;
    ASSERT_TRUE(LoadCampaignLevel(1));
    RunFrames(200);
    // Read again after the load, hiding the fixture's member, which was filled from the scene
    // before it.
    Input2* input = m_Scene.input;
    ASSERT_NE(input->TouchAim, nullptr);
    Finger(1, Phase::Began, 300.0f, 520.0f);
    RunFrames(40);
    EXPECT_EQ(input->TouchAim->Index, 0);
    EXPECT_TRUE(input->bAimBordersVisible);
    // The bars are AimBorderWidth deep and span the view.
    const VorlaEngine::Bounds left = (*input->AimBorderRenderer)[0]->get_bounds();
    EXPECT_NEAR(left.size().x, input->AimBorderWidth, 1e-3f);
    EXPECT_NEAR(left.size().y, CamMobile::Height, 1e-2f);
    // The left bar fills x from 0 to AimBorderWidth, flush with the view's edge; the top bar, at
    // index 2, must end at the view's height in the same way.
    EXPECT_NEAR(left.min().x, 0.0f, 1e-3f);
    const VorlaEngine::Bounds top = (*input->AimBorderRenderer)[2]->get_bounds();
    EXPECT_NEAR(top.size().x, CamMobile::Width, 1e-2f);
    EXPECT_NEAR(top.max().y, CamMobile::Height, 1e-3f);
}
} // namespace

namespace
{
// A dark campaign level's lamp lights the ground below it: touches reach there and nowhere in the
// dark. Without its area every touch of the level was refused, so no critter could be thrown.
TEST_F(TouchControl, InADarkCampaignLevelTouchesReachTheGroundBelowTheLampOnly)
{
    LevelLoader::LevelCurrent = nullptr;
    ASSERT_TRUE(LoadCampaignLevel(5));
    RunFrames(20);
    ASSERT_NE(LightSource2::Active, nullptr);
    ASSERT_NE(LightSource2::Active->IngameChild, nullptr);
    // The lit area belongs to the lamp's child object, so that child has to be active for any
    // touch to be accepted.
    EXPECT_TRUE(LightSource2::Active->IngameChild->get_activeInHierarchy());
    Input2* input = m_Scene.input;

    struct Case
    {
        const char* where;
        Vector3 point;
        bool out;
    };

    const Case cases[] = {
        {"the floor below the lamp", Vector3(640.0f, 100.0f, 0.0f), false},
        {"the ledge's edge under the beam", Vector3(420.0f, 340.0f, 0.0f), false},
        {"the dark start of the critters' walk", Vector3(180.0f, 100.0f, 0.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        // The touch point is written directly, without a finger. Nothing is selected meanwhile,
        // which matters because a held object would make the dark point pass as well.
        input->vecWorldLastTouch = c.point;
        EXPECT_EQ(input->InputOutOfLitArea(), c.out);
    }
}
} // namespace

// The level's devices on the play fixture's scene: touch zones, glass panes, the environment
// switch, the sprite anchor, fans and bubbles.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EnvironmentSwitch.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/BreakableObject2.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/SpriteAnchor.h"
#include "Game/Scene/Play/Zapper2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Builds small scenes by hand around touch zones, panes, the environment switch, the anchor, fans,
// bubbles and zappers, and checks them after counted frames or direct handler calls. Objects are
// wired up before their first RunFrames, because start-up reads the fields set on them. Fan and
// zapper counts, their loop sounds, the current level and the signal subscribers are static and
// shared between tests, so the fixtures reset what a test relies on. Frame counts are read as 60
// to the second. This helper allocates and then constructs an object for the free functions, which
// are not members of the fixture.
GameObject* NewDeviceObject(const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}

class LevelDevices : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        // The setting is stored before a test creates its objects, so whatever reads it while an
        // object starts finds 1.
        SetMobile(true);
        LevelLoader::LevelCurrent = Game::Level::New();
        // The fan and zapper tests expect a live loop source, and these two clips carry the names
        // of those loops.
        SoundManager::Instance->AllSounds = m_Clips.Array({SceneNames::kFanSound, SceneNames::kZapperHum});
    }

    // Kept as a member so that the clips last through the whole test, not just through SetUp.
    SceneTesting::SceneClips m_Clips;

    void TearDown() override
    {
        // Both current levels are cleared, the editor's too, since the environment switch prefers
        // that one and would carry its style into a later test.
        LevelLoader::LevelCurrent = nullptr;
        LevelEditor2::LevelCurrent = nullptr;
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
        PhysObjectScene::TearDown();
    }

    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    static VorlaEngine::Sprite* Picture(int32_t w, int32_t h)
    {
        auto* texture =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(texture, w, h);
        // One pixel per unit and a centred pivot make a w by h picture cover w by h world units,
        // half of it on either side of the object's position.
        return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, float(w), float(h)), Vector2(0.5f, 0.5f),
                                           1.0f, 1, VorlaEngine::SpriteMeshType::FullRect);
    }

    // The zone sits on a child object with a name and layer of its own, so the search has to
    // include children.
    static HandicapZone* ZoneOf(GameObject* object) { return object->GetComponentInChildren<HandicapZone>(); }

    static Vector3 ZoneSize(HandicapZone* zone) { return zone->Collider->get_bounds().size(); }
};

TEST_F(LevelDevices, ATouchZoneIsTheObjectEnlargedAndOffWhileItCannotBeGrabbed)
{
    PhysObject2* crate = Crate(300.0f, 300.0f, 40.0f, 20.0f);
    HandicapZone* zone = ZoneOf(crate->get_gameObject());
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->get_gameObject()->get_layer(), HandicapZone::kLayer);
    EXPECT_TRUE(
        Managed::StringEquals(zone->get_gameObject()->get_name(), Managed::NewString(SceneNames::kHandicapZoneName)));
    EXPECT_EQ(zone->po2, crate);
    EXPECT_TRUE(zone->Collider->get_isTrigger());
    // The zone adds 48 units on every side: 40 + 96 = 136 wide and 20 + 96 = 116 high.
    EXPECT_NEAR(ZoneSize(zone).x, 136.0f, 1e-3f);
    EXPECT_NEAR(ZoneSize(zone).y, 116.0f, 1e-3f);

    // A picture on the crate: a press 60 units beside its centre, outside the crate, picks it.
    crate->Renderer = crate->get_gameObject()->AddComponent<VorlaEngine::SpriteRenderer>();
    // The renderer was assigned after the zone had been made, so a frame is run before the zone is
    // asked for it.
    RunFrames(1);
    EXPECT_EQ(zone->get_SpriteRenderer(), crate->Renderer);
    // The crate ends 20 units from its centre and the zone 68, so a press 60 units away hits just
    // the zone.
    EXPECT_EQ(Input2::CheckHandicapZone(Vector3(360.0f, 300.0f, 0.0f)), crate->Renderer);

    crate->IsGrabbable = false;
    // The zone follows IsGrabbable from frame to frame. Setting the flag alone does not switch the
    // collider, so a frame is run after each change.
    RunFrames(1);
    EXPECT_FALSE(zone->Collider->get_enabled()) << "a captured critter offers no touch target";
    crate->IsGrabbable = true;
    RunFrames(1);
    EXPECT_TRUE(zone->Collider->get_enabled());
}

TEST_F(LevelDevices, ARoundPhysicsObjectAndAPlainObjectTakeTheirBoundsPlusTheSpace)
{
    // A round physics object has no box to read: its zone comes from its bounds and keeps po2.
    GameObject* ball = NewObject("Ball");
    ball->get_transform()->set_position(Vector3(500.0f, 300.0f, 0.0f));
    // Collider and body come before PhysObject2, because the zone is looked up right after that
    // component is added, with no frame between.
    ball->AddComponent<VorlaEngine::CircleCollider2D>()->set_radius(16.0f);
    ball->AddComponent<VorlaEngine::Rigidbody2D>();
    auto* po = ball->AddComponent<PhysObject2>();
    HandicapZone* round = ZoneOf(ball);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->po2, po);
    // A radius of 16 gives bounds of 32 by 32, and 48 more on every side makes 128.
    EXPECT_NEAR(ZoneSize(round).x, 128.0f, 1e-3f);
    EXPECT_NEAR(ZoneSize(round).y, 128.0f, 1e-3f);

    GameObject* pane = NewObject("Pane");
    pane->get_transform()->set_position(Vector3(700.0f, 300.0f, 0.0f));
    pane->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(32.0f, 128.0f));
    auto* sprite = pane->AddComponent<VorlaEngine::SpriteRenderer>();
    // Without a PhysObject2 nothing has made a zone here, so the test calls Create itself. The
    // result has no po2 and takes its renderer from the pane: 32 + 96 = 128 wide, 128 + 96 = 224
    // high.
    HandicapZone* plain = HandicapZone::Create(pane->get_transform());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->po2, nullptr);
    EXPECT_EQ(plain->Renderer, sprite);
    EXPECT_EQ(plain->get_SpriteRenderer(), sprite);
    EXPECT_NEAR(ZoneSize(plain).x, 128.0f, 1e-3f);
    EXPECT_NEAR(ZoneSize(plain).y, 224.0f, 1e-3f);
    // A null transform is accepted and yields no zone.
    EXPECT_EQ(HandicapZone::Create(nullptr), nullptr);
}

TEST_F(LevelDevices, ATappedPaneWobblesLessAndLessThenRestsAtTheIdentity)
{
    GameObject* object = NewObject("Glass");
    object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(32.0f, 128.0f));
    auto* pane = object->AddComponent<Glass2>();
    RunFrames(1);
    ASSERT_NE(ZoneOf(object), nullptr) << "a pane gets a touch zone";
    EXPECT_NE(pane->GenerateType(), nullptr);

    // Degrees away from the identity.
    auto angle = [&]
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. The clamp
        // to 1 keeps a rounding excess from turning acos into NaN.
        const float w = std::fabs(object->get_transform()->get_rotation().w);
        return 2.0f * std::acos(std::min(w, 1.0f)) * 57.29578f;
    };
    pane->Jitter();
    // The shake passes through small angles as well, so the largest of ten frames is compared, not
    // a single sample.
    float early = 0.0f;
    for (int32_t i = 0; i < 10; ++i)
    {
        RunFrames(1);
        early = std::max(early, angle());
    }
    EXPECT_GT(early, 0.0f);
    // The limit is 10 x 1.732 x 0.5, about 8.66 degrees, the length of a vector with 5 on each of
    // its three axes.
    EXPECT_LE(early, 10.0f * std::sqrt(3.0f) * 0.5f + 1e-3f);
    // After 10 + 38 frames the late window covers frames 49 to 58. The five frames after it reach
    // 63, just past one second, when the shake has to be over.
    RunFrames(38);
    float late = 0.0f;
    for (int32_t i = 0; i < 10; ++i)
    {
        RunFrames(1);
        late = std::max(late, angle());
    }
    EXPECT_LT(late, early) << "the shake dies out";
    RunFrames(5);
    const VorlaEngine::Quaternion rest = object->get_transform()->get_rotation();
    // The comparison is exact on purpose: the pane must be set to the identity at the end, not
    // merely come close to it.
    EXPECT_EQ(rest.x, 0.0f);
    EXPECT_EQ(rest.y, 0.0f);
    EXPECT_EQ(rest.z, 0.0f);
    EXPECT_EQ(rest.w, 1.0f);
    EXPECT_EQ(pane->timer, 0.0f);

    pane->HandleExplosion();
    // The pane goes away within the next frame. The pointer itself stays non-null, so op_Implicit
    // is what tells whether the object still lives.
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(object)) << "an explosion shatters the pane";
}

TEST_F(LevelDevices, TheEnvironmentSwitchPicksThePictureOfTheStyle)
{
    struct Case
    {
        Game::LevelStyle style;
        int32_t index;
    };

    // Debug and Forest share picture 0 with Tropics; the other five styles have a picture of their
    // own.
    for (const Case c :
         {Case{Game::LevelStyle::Swamp, 2}, Case{Game::LevelStyle::Desert, 1}, Case{Game::LevelStyle::Tropics, 0},
          Case{Game::LevelStyle::Autumn, 3}, Case{Game::LevelStyle::Snowy, 4}, Case{Game::LevelStyle::Storm, 5},
          Case{Game::LevelStyle::Debug, 0}, Case{Game::LevelStyle::Forest, 0}})
    {
        EXPECT_EQ(EnvironmentSwitch::VersionIndex(c.style), c.index) << int32_t(c.style);
    }

    auto* versions = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), 6));
    // Six separate sprites, one for every index from 0 to 5, let the checks below compare by
    // pointer.
    for (int32_t i = 0; i < 6; ++i)
    {
        (*versions)[i] = Picture(8 + i, 8);
    }
    GameObject* object = NewObject("Sign");
    // The object stays inactive while it is wired up, so the switch first runs with its pictures
    // and the level's style in place.
    object->SetActive(false);
    auto* renderer = object->AddComponent<VorlaEngine::SpriteRenderer>();
    auto* sw = object->AddComponent<EnvironmentSwitch>();
    sw->Versions = versions;
    LevelLoader::LevelCurrent->LevelStyle = Game::LevelStyle::Swamp;
    object->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(renderer->get_sprite(), (*versions)[2]);
    EXPECT_FALSE(sw->get_enabled()) << "a level sprite needs no per-frame check";

    // The editor's level wins over the loaded one; a sprite already right leaves it to the image.
    LevelEditor2::LevelCurrent = Game::Level::New();
    LevelEditor2::LevelCurrent->LevelStyle = Game::LevelStyle::Tropics;
    // The renderer already shows the picture for Tropics, index 0, so SetStyle has nothing to
    // change there and the image must receive it.
    renderer->set_sprite((*versions)[0]);
    GameObject* imageObject = NewObject("Editor image");
    auto* image = imageObject->AddComponent<VorlaEngine::UI::Image>();
    sw->LevelEditorImage = image;
    // The switch disabled itself after its first frame, so SetStyle is called by hand.
    sw->SetStyle();
    EXPECT_EQ(renderer->get_sprite(), (*versions)[0]);
    EXPECT_EQ(image->get_sprite(), (*versions)[0]);

    // With no level at all the style last read stays.
    LevelEditor2::LevelCurrent = nullptr;
    LevelLoader::LevelCurrent = nullptr;
    // Neither level exists now, and the style last read was Tropics, so the answer is still
    // picture 0.
    EXPECT_EQ(sw->GetStyle(), (*versions)[0]);
    LevelLoader::LevelCurrent = Game::Level::New();
}

TEST_F(LevelDevices, AnAnchoredSpritePutsItsAnchorPointOnTheScreensAnchor)
{
    VorlaEngine::Camera* camera = CamMobile::Instance->Camera;
    ASSERT_NE(camera, nullptr);
    GameObject* object = NewObject("Corner");
    object->SetActive(false);
    // The depth of 5 is there to show that placing changes x and y but leaves z alone.
    object->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
    object->AddComponent<VorlaEngine::SpriteRenderer>()->set_sprite(Picture(64, 32));
    auto* anchor = object->AddComponent<SpriteAnchor>();
    // (1, 1) is the top right corner on both sides: the picture's corner is to land on the
    // screen's.
    anchor->ScreenAnchor = Vector2(1.0f, 1.0f);
    anchor->ImageAnchor = Vector2(1.0f, 1.0f);
    object->SetActive(true);
    RunFrames(1);
    const Vector3 corner = camera->ViewportToWorldPoint(Vector3(1.0f, 1.0f, 100.0f));
    const Vector3 placed = object->get_transform()->get_position();
    // The 64 by 32 picture is centred on its object, so its right edge lies 32 units and its top
    // edge 16 units from the position.
    EXPECT_NEAR(placed.x + 32.0f, corner.x, 1e-2f);
    EXPECT_NEAR(placed.y + 16.0f, corner.y, 1e-2f);
    EXPECT_EQ(placed.z, 5.0f);

    anchor->AdjustForScale = true;
    object->get_transform()->set_localScale(Vector3(2.0f, 2.0f, 1.0f));
    // Two calls show that the multiplier is applied to the current scale and not to a remembered
    // one. With a multiplier of 1.5 the scale would go from 2 to 3 to 4.5.
    anchor->Reposition();
    anchor->Reposition();
    const float m = CamMobile::get_SizeMultiplier();
    EXPECT_NEAR(object->get_transform()->get_localScale().x, 2.0f * m * m, 1e-4f) << "each placing scales again";
}

// A fan at (x, 100) blowing up, with its streaks on a first child, started.
Fan2* NewFan(float x, bool enabled = true, int32_t activator = 0)
{
    GameObject* object = NewDeviceObject("Fan");
    object->get_transform()->set_position(Vector3(x, 100.0f, 0.0f));
    // The box gets no size here; the fan gives it the size of the wind column when it starts.
    object->AddComponent<VorlaEngine::BoxCollider2D>()->set_isTrigger(true);
    GameObject* streaks = NewDeviceObject("Streaks");
    streaks->AddComponent<VorlaEngine::ParticleSystem>();
    streaks->get_transform()->set_parent(object->get_transform());
    auto* fan = object->AddComponent<Fan2>();
    // Both fields are set before the caller's first RunFrames, so the fan starts with its final
    // state and is counted accordingly.
    fan->Enabled = enabled;
    fan->Activator = activator;
    return fan;
}

TEST_F(LevelDevices, TheWindPushesUntilABodyMovesWithItAndLeavesOthersAlone)
{
    Fan2* fan = NewFan(300.0f);
    RunFrames(1);
    auto* column = fan->GetComponent<VorlaEngine::BoxCollider2D>();
    EXPECT_EQ(column->get_size(), Vector2(128.0f, 1600.0f));
    // Half of 1600 is 800, so with an offset of 866 the column reaches from 66 to 1666 units above
    // the fan.
    EXPECT_EQ(column->get_offset(), Vector2(0.0f, 866.0f));
    // One trigger call adds the speed gained in one fixed step. With a modifier of 1024 and a step
    // of 0.02 s that would be 20.48.
    const float kick = fan->TargetSpeedModifier * VorlaEngine::Time::get_fixedDeltaTime();
    EXPECT_NEAR(fan->TargetSpeedModifier, 1024.0f / CamMobile::get_SizeMultiplier(), 1e-3f);

    struct Case
    {
        const char* what;
        Vector2 velocity;
        int32_t layer;
        const char* name;
        bool kinematic;
        bool pushed;
    };

    // The velocity rows show that just the part along the wind counts: 900 across it or against it
    // is still pushed, while 96 with it is not. The last three rows rule a body out by layer, by
    // name and by being kinematic.
    const Case cases[] = {
        {"at rest", {0.0f, 0.0f}, 12, "Crate", false, true},
        {"against the wind, fast", {0.0f, -900.0f}, 12, "Crate", false, true},
        {"across the wind, fast", {900.0f, 0.0f}, 12, "Crate", false, true},
        {"with the wind, slower than 96", {0.0f, 90.0f}, 12, "Crate", false, true},
        {"with the wind at 96", {0.0f, 96.0f}, 12, "Crate", false, false},
        {"with the wind, faster", {0.0f, 400.0f}, 12, "Crate", false, false},
        {"on another layer", {0.0f, 0.0f}, 0, "Crate", false, false},
        {"named GC", {0.0f, 0.0f}, 12, SceneNames::kFanIgnoredName, false, false},
        {"kinematic", {0.0f, 0.0f}, 12, "Crate", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The crate stands 600 units to the side of the fan, well outside the column, and the
        // handler is called by hand, so a body gets exactly one push.
        PhysObject2* body = Crate(900.0f, 600.0f);
        body->get_gameObject()->set_layer(c.layer);
        body->get_gameObject()->set_name(Managed::NewString(c.name));
        body->Rigidbody->set_isKinematic(c.kinematic);
        body->Rigidbody->set_velocity(c.velocity);
        fan->OnTriggerStay2D(body->Collider);
        const Vector2 expected = c.pushed ? c.velocity + Vector2(0.0f, kick) : c.velocity;
        EXPECT_NEAR(body->Rigidbody->get_velocity().y, expected.y, 1e-3f);
        EXPECT_NEAR(body->Rigidbody->get_velocity().x, expected.x, 1e-3f);
        // The body is removed at once, so the next case does not start inside the previous crate.
        Object::DestroyImmediate(body->get_gameObject());
    }

    // A bubble, on any layer, is pushed up to its own speed.
    GameObject* bubbleObject = NewObject("Bubble");
    bubbleObject->AddComponent<VorlaEngine::CircleCollider2D>()->set_radius(48.0f);
    auto* bubbleBody = bubbleObject->AddComponent<VorlaEngine::Rigidbody2D>();
    auto* bubble = bubbleObject->AddComponent<Bubble2>();
    // At 70 the bubble is faster than its own 64 but slower than the 96 that limits other bodies.
    // No push here means that the bubble's own speed is the limit.
    bubble->Speed = 64.0f;
    bubbleBody->set_velocity(Vector2(0.0f, 70.0f));
    fan->OnTriggerStay2D(bubbleObject->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_NEAR(bubbleBody->get_velocity().y, 70.0f, 1e-3f);
    // Raising Speed to 200 puts the same 70 below the limit, and the next call adds a full kick.
    bubble->Speed = 200.0f;
    fan->OnTriggerStay2D(bubbleObject->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_NEAR(bubbleBody->get_velocity().y, 70.0f + kick, 1e-3f);
}

TEST_F(LevelDevices, FansCountWhatBlowsShareOneLoopAndToggleOnTheirActivator)
{
    Fan2* first = NewFan(200.0f, true, 7);
    Fan2* second = NewFan(500.0f, true, 8);
    Fan2* off = NewFan(800.0f, false, 9);
    RunFrames(1);
    EXPECT_EQ(Fan2::ActiveFans, 2);
    ASSERT_TRUE(Object::op_Implicit(Fan2::sfx));
    EXPECT_TRUE(Object::op_Implicit(VorlaEngine::GameObject::Find(Managed::NewString(SceneNames::kFanSoundObject))));

    auto* button = NewObject("Button")->AddComponent<LevelObject2>();
    auto signal = [&](int32_t id)
    {
        button->UniqueID = id;
        InputOutput::SendMessage(Managed::InternString(SceneNames::kActivatorSignal), button->AsObject(), nullptr);
    };
    // Fan 7 stops blowing, so the count drops from 2 to 1 and its wind column is switched off with
    // it.
    signal(7);
    EXPECT_FALSE(first->Enabled);
    EXPECT_EQ(Fan2::ActiveFans, 1);
    EXPECT_FALSE(first->GetComponent<VorlaEngine::Collider2D>()->get_enabled());
    signal(8);
    EXPECT_FALSE(second->Enabled);
    EXPECT_EQ(Fan2::ActiveFans, 0);
    signal(42);
    EXPECT_EQ(Fan2::ActiveFans, 0) << "another sender's signal changes nothing";
    signal(9);
    EXPECT_TRUE(off->Enabled);
    EXPECT_EQ(Fan2::ActiveFans, 1);
    // The fan was switched on by the signal before, so two more take it off and on again, and the
    // count goes from 1 to 0 and back.
    signal(9);
    signal(9);
    EXPECT_TRUE(off->Enabled) << "a fan toggles on every signal";
    EXPECT_EQ(Fan2::ActiveFans, 1);

    // A new level: the loop's object is gone, the next first fan makes it anew and counts from 0.
    Object::DestroyImmediate(Fan2::sfx->get_gameObject());
    // A stale count of 5 is planted. The fan switched on by signal 9 still blows, yet the result
    // is 1, because making the loop anew restarts the count before the new fan adds itself.
    Fan2::ActiveFans = 5;
    NewFan(1000.0f);
    RunFrames(1);
    EXPECT_TRUE(Object::op_Implicit(Fan2::sfx));
    EXPECT_EQ(Fan2::ActiveFans, 1);
}

int32_t Bubbles()
{
    // The templates do not show up in this count, because they sit under an inactive holder.
    return Object::FindObjectsOfType<Bubble2>()->Length();
}

// A bubble template under an inactive holder, as the prefabs are kept.
GameObject* BubbleTemplate()
{
    GameObject* holder = NewDeviceObject("Prefabs");
    // The holder is made inactive before the bubble is attached, and the bubble gets its
    // components after that, so the template does not start to live.
    holder->SetActive(false);
    GameObject* bubble = NewDeviceObject("Bubble");
    bubble->get_transform()->set_parent(holder->get_transform());
    auto* circle = bubble->AddComponent<VorlaEngine::CircleCollider2D>();
    circle->set_radius(48.0f);
    circle->set_isTrigger(true);
    bubble->AddComponent<VorlaEngine::Rigidbody2D>()->set_isKinematic(true);
    bubble->AddComponent<Bubble2>();
    return bubble;
}

TEST_F(LevelDevices, AMakerReleasesAfterItsDelayAndItsBubbleGrowsOnItThenRises)
{
    auto* maker = Crate<BubbleMaker2>(300.0f, 100.0f, 64.0f, 64.0f);
    maker->Rigidbody->set_isKinematic(true);
    // The delay of 3 s is followed by the 5 s interval, so the first bubble is due at 8 s or frame
    // 480. The two runs stop at 470 and 490, one on either side of it.
    maker->StartDelay = 3.0f;
    maker->BubbleTemplate = BubbleTemplate();
    RunFrames(470);
    EXPECT_EQ(Bubbles(), 0);
    RunFrames(20);
    ASSERT_EQ(Bubbles(), 1) << "the first bubble comes 8 s after the start";
    Bubble2* bubble = (*Object::FindObjectsOfType<Bubble2>())[0];
    EXPECT_EQ(bubble->ParentEmitter, maker);
    // The maker is 64 units high and centred at 100, so its top lies at 132.
    EXPECT_NEAR(bubble->get_vecStartPos().y, 132.0f, 1e-3f) << "the top centre of the maker";
    EXPECT_FALSE(bubble->IsMature);
    const float scale = bubble->get_transform()->get_localScale().y;
    EXPECT_GT(scale, 0.0f);
    EXPECT_LT(scale, 0.25f);
    // The bubble's radius is 48 times its scale, and its centre rises by just that much, so its
    // underside stays on the maker. At a scale of 0.1 the centre is at 136.8.
    EXPECT_NEAR(bubble->get_transform()->get_position().y, 132.0f + 48.0f * scale, 1e-2f);
    RunFrames(120);
    EXPECT_TRUE(bubble->IsMature) << "full size after 2 s";
    EXPECT_EQ(bubble->get_transform()->get_localScale().x, 1.0f);
    EXPECT_NEAR(bubble->Rigidbody->get_velocity().y, 64.0f, 1e-3f);
    // This run ends at frame 780, which is 13 s: the first release at 8 s plus one interval of 5
    // s.
    RunFrames(170);
    EXPECT_EQ(Bubbles(), 2) << "then one every 5 s";

    // A bubble whose maker goes while it grows vanishes without popping.
    const int32_t pops = SoundManager::Instance->OnceCount;
    // Ten more frames leave the second bubble far from its full size when its maker goes. The
    // first is mature by then and has to be the one that remains.
    RunFrames(10);
    Object::Destroy(maker->get_gameObject());
    RunFrames(2);
    EXPECT_EQ(Bubbles(), 1);
    EXPECT_EQ(SoundManager::Instance->OnceCount, pops);
}

TEST_F(LevelDevices, ABubbleCatchesACritterCarriesItAndDropsItWhenItPops)
{
    auto make = [&](float x)
    {
        GameObject* object = Object::Instantiate(BubbleTemplate());
        object->get_transform()->set_position(Vector3(x, 400.0f, 0.0f));
        auto* bubble = object->GetComponent<Bubble2>();
        // Maturity is set by hand, so the bubble can catch at once and needs neither a maker nor
        // two seconds of growth.
        bubble->IsMature = true;
        auto* layers = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 1));
        (*layers)[0] = kSolidLayer;
        // A bubble pops on the layers in this list, here just the solid one.
        bubble->PopOnLayers = layers;
        return bubble;
    };
    auto critter = [&](float x, Vector2 velocity)
    {
        // The critters start 300 units above their bubbles, so no real contact comes before the
        // handler call in the test.
        PhysObject2* crate = Crate(x, 700.0f, 100.0f, 100.0f);
        crate->get_gameObject()->set_layer(Bubble2::kCritterLayer);
        crate->Rigidbody->set_gravityScale(0.0f);
        crate->Rigidbody->set_velocity(velocity);
        return crate;
    };
    Bubble2* resting = make(300.0f);
    Bubble2* falling = make(700.0f);
    Bubble2* chopped = make(1000.0f);
    PhysObject2* still = critter(300.0f, Vector2(0.0f, 0.0f));
    PhysObject2* dropping = critter(700.0f, Vector2(0.0f, -300.0f));
    PhysObject2* doomed = critter(1000.0f, Vector2(0.0f, 0.0f));
    RunFrames(1);

    resting->OnTriggerEnter2D(still->Collider);
    EXPECT_EQ(resting->Carrying, still);
    // The bubble grows to enclose the box: half the diagonal of a 100 unit square is 70.71, 5
    // percent more is 74.25, and divided by the radius of 48 that is a scale of about 1.547.
    EXPECT_NEAR(resting->get_transform()->get_localScale().x, 100.0f * 0.70710677f * 1.05f / 48.0f, 1e-4f);
    EXPECT_NEAR(resting->Rigidbody->get_velocity().y, 64.0f, 1e-3f) << "a resting critter is carried up";
    EXPECT_TRUE(still->Rigidbody->get_isKinematic());
    EXPECT_EQ(still->Rigidbody->get_gravityScale(), 0.0f);
    // The catch moves the passenger at once, from y 700 to the bubble's centre at 400, with no
    // frame in between.
    const Vector3 centre = still->Collider->get_bounds().center();
    EXPECT_NEAR(centre.x, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 400.0f, 1e-3f);

    falling->OnTriggerEnter2D(dropping->Collider);
    // The critter's fall of 300 decides the direction alone; the speed stays the bubble's own 64.
    EXPECT_NEAR(falling->Rigidbody->get_velocity().y, -64.0f, 1e-3f) << "a falling critter takes the bubble down";
    chopped->OnTriggerEnter2D(doomed->Collider);

    RunFrames(10);
    EXPECT_GT(still->get_transform()->get_position().y, 400.0f) << "the passenger rides along";
    GameObject* second = NewObject("Second");
    second->set_layer(Bubble2::kCritterLayer);
    auto* otherBox = second->AddComponent<VorlaEngine::BoxCollider2D>();
    // The newcomer is on the critter layer and differs from a catch just in that the bubble is
    // already taken.
    resting->OnTriggerEnter2D(otherBox);
    EXPECT_EQ(resting->Carrying, still) << "one passenger at a time";

    // Popping on a popping layer drops the passenger with half its horizontal speed.
    const int32_t pops = SoundManager::Instance->OnceCount;
    // The floor lies far below the bubble, and the contact is reported by calling the handler, so
    // the pop does not depend on the fall.
    GameObject* floor = Floor(700.0f, 100.0f, 200.0f, 20.0f);
    falling->OnTriggerEnter2D(floor->GetComponent<VorlaEngine::Collider2D>());
    EXPECT_EQ(SoundManager::Instance->OnceCount, pops + 1);
    EXPECT_FALSE(dropping->Rigidbody->get_isKinematic());
    // The crate had a gravity scale of 0 before it was caught. The drop sets 1 and does not bring
    // back the earlier value.
    EXPECT_EQ(dropping->Rigidbody->get_gravityScale(), 1.0f);

    // A chopped passenger pops its bubble on the next frame; a captured one pops it too.
    Object::Destroy(doomed->get_gameObject());
    still->Captured = true;
    // Two frames let the destroyed critter disappear and the bubbles notice it.
    RunFrames(2);
    EXPECT_FALSE(Object::op_Implicit(chopped));
    EXPECT_FALSE(Object::op_Implicit(resting));
    EXPECT_FALSE(Object::op_Implicit(falling));
    // The count was taken before the floor was hit, so it holds one pop for each of the three
    // bubbles.
    EXPECT_EQ(SoundManager::Instance->OnceCount, pops + 3);
}

// A critter's pivot is not its middle: its collider sits off its place, so the passenger rides with
// its collider's centre on the bubble (moving its place to the bubble's would draw it outside).
TEST_F(LevelDevices, APassengerWhosePivotIsOffItsMiddleRidesCentredInTheBubble)
{
    GameObject* object = Object::Instantiate(BubbleTemplate());
    object->get_transform()->set_position(Vector3(500.0f, 400.0f, 0.0f));
    auto* bubble = object->GetComponent<Bubble2>();
    bubble->IsMature = true;
    PhysObject2* crate = Crate(300.0f, 600.0f, 50.0f, 60.0f);
    crate->get_gameObject()->set_layer(Bubble2::kCritterLayer);
    crate->Rigidbody->set_gravityScale(0.0f);
    // The crate stands at (300, 600) but its collider's centre is at (332, 568), 32 units off on
    // both axes.
    crate->BoxCollider->set_offset(Vector2(32.0f, -32.0f));
    crate->Rigidbody->set_velocity(Vector2(-300.0f, 300.0f));
    RunFrames(1);
    bubble->OnTriggerEnter2D(crate->Collider);
    for (int32_t frame = 0; frame < 30; frame += 10)
    {
        RunFrames(10);
        const Vector3 centre = crate->Collider->get_bounds().center();
        const Vector3 at = bubble->get_transform()->get_position();
        // The tolerance of 2 leaves room for a small lag between bubble and passenger. Aligning
        // the pivot instead would miss by 32 units and fail.
        EXPECT_NEAR(centre.x, at.x, 2.0f) << "after " << frame + 10 << " frames";
        EXPECT_NEAR(centre.y, at.y, 2.0f) << "after " << frame + 10 << " frames";
    }
    EXPECT_LT(bubble->get_transform()->get_position().x, 500.0f) << "the bubble drifts the way the critter went";
}

TEST_F(LevelDevices, APoppedBubbleHalvesItsPassengersHorizontalSpeed)
{
    GameObject* object = Object::Instantiate(BubbleTemplate());
    object->get_transform()->set_position(Vector3(500.0f, 400.0f, 0.0f));
    auto* bubble = object->GetComponent<Bubble2>();
    bubble->IsMature = true;
    PhysObject2* crate = Crate(500.0f, 600.0f);
    crate->get_gameObject()->set_layer(Bubble2::kCritterLayer);
    RunFrames(1);
    bubble->OnTriggerEnter2D(crate->Collider);
    // The velocity is set after the catch, so Kill finds a known value on the passenger: x goes
    // from 200 to 100 and y stays at 50.
    crate->Rigidbody->set_velocity(Vector2(200.0f, 50.0f));
    bubble->Kill();
    EXPECT_NEAR(crate->Rigidbody->get_velocity().x, 100.0f, 1e-3f);
    EXPECT_NEAR(crate->Rigidbody->get_velocity().y, 50.0f, 1e-3f);
}

// A global, because the handler is registered as a plain function pointer and has no object to
// keep a count in.
int32_t g_Explosions = 0;

void CountExplosion(LevelObject2*)
{
    ++g_Explosions;
}

// Adds what the beam tests need to the device fixture: rules that count dead critters, zapper
// statics that start from nothing and a handler that counts explosions.
class Zappers : public LevelDevices
{
protected:
    static constexpr int32_t kObjectLayer = 13;

    void SetUp() override
    {
        // The base set-up creates the level that the rules are attached to below, so it has to
        // come first.
        LevelDevices::SetUp();
        rules = NewObject("Rules")->AddComponent<RulesSP>();
        LevelLoader::LevelCurrent->Rules = rules->AsObject();
        // The hum's source and the count are static and outlive a test. Without the reset a new
        // zapper could find the source of a scene that is already gone.
        Zapper2::sfx = nullptr;
        Zapper2::Active = 0;
        g_Explosions = 0;
        // A plain explosive level object counts its explosions.
        LevelObject2::Operations counting;
        counting.HandleExplosion = &CountExplosion;
        LevelObject2::RegisterOperations(Managed::ClassOf<LevelObject2>(), counting);
    }

    void TearDown() override
    {
        // The handlers belong to the class and not to an object, so an empty set is put back;
        // otherwise later tests would go on counting explosions.
        LevelObject2::RegisterOperations(Managed::ClassOf<LevelObject2>(), LevelObject2::Operations{});
        LevelDevices::TearDown();
    }

    // A zapper at (x, 100) firing up, with its beam box, line and two end markers below it; not
    // started until the next frame.
    Zapper2* NewZapper(float x, bool enabled = true, int32_t activator = 0)
    {
        GameObject* object = NewObject("Zapper");
        object->get_transform()->set_position(Vector3(x, 100.0f, 0.0f));
        GameObject* beam = NewObject("Beam");
        beam->get_transform()->set_parent(object->get_transform());
        beam->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        auto* box = beam->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_size(Vector2(32.0f, 16.0f));
        box->set_isTrigger(true);
        beam->AddComponent<VorlaEngine::LineRenderer>();
        // The two particle systems are children of the zapper, which collects them as its
        // ExtentEmitters and moves them to the beam's end.
        for (const char* name : {"End sparks", "End glow"})
        {
            GameObject* end = NewObject(name);
            end->AddComponent<VorlaEngine::ParticleSystem>();
            end->get_transform()->set_parent(object->get_transform());
        }
        auto* zapper = object->AddComponent<Zapper2>();
        zapper->Enabled = enabled;
        zapper->Activator = activator;
        // The mask holds one bit for each layer the beam reacts to; layer 13 for the objects is 1
        // << 13, or 8192.
        zapper->CollideWith.set_value((1 << Bubble2::kCritterLayer) | (1 << kSolidLayer) | (1 << kObjectLayer));
        return zapper;
    }

    // A box of level object T on the objects' layer centred at (x, y).
    template <class T>
    T* Thing(float x, float y, bool explosive)
    {
        GameObject* object = NewObject("Thing");
        object->set_layer(kObjectLayer);
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        // The box is 40 units high, so a beam from below meets it 20 units under its centre.
        object->AddComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(40.0f, 40.0f));
        T* thing = object->AddComponent<T>();
        thing->IsExplosive = explosive;
        return thing;
    }

    RulesSP* rules = nullptr;
};

TEST_F(Zappers, AnEmptyBeamReachesItsFullLengthAndEndsItsBoxAndMarkersThere)
{
    Zapper2* zapper = NewZapper(200.0f);
    // The second frame matters for the turn at the end of the test: the box from before the last
    // cast is then already the full one.
    RunFrames(2);
    EXPECT_EQ(zapper->Length, Zapper2::kReach);
    ASSERT_EQ(zapper->ExtentEmitters->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const Vector3 end = (*zapper->ExtentEmitters)[i]->get_transform()->get_position();
        EXPECT_NEAR(end.x, 200.0f, 1e-3f);
        // The beam starts at y 100 and is 2000 units long, so its end is at 2100.
        EXPECT_NEAR(end.y, 2100.0f, 1e-2f);
    }
    EXPECT_EQ(zapper->Collider->get_size(), Vector2(32.0f, 2000.0f));
    // The box is centred on its offset, so half the length keeps its lower end at the zapper.
    EXPECT_EQ(zapper->Collider->get_offset(), Vector2(0.0f, 1000.0f));
    EXPECT_NE(zapper->GenerateType(), nullptr);

    // The editor's turn puts back the box from before the last cast.
    zapper->RotateInEditor();
    EXPECT_EQ(zapper->Collider->get_size(), Vector2(32.0f, 2000.0f));
}

TEST_F(Zappers, TheBeamZapsACritterAndEndsOnTheWallBehindItInTheSameFrame)
{
    // The floor is 20 units thick and centred at 810, so its underside is at 800, 700 units above
    // the zapper.
    Floor(200.0f, 810.0f, 200.0f, 20.0f);
    Critter2* critter = Crate<Critter2>(200.0f, 400.0f, 40.0f, 60.0f);
    critter->get_gameObject()->set_layer(Bubble2::kCritterLayer);
    critter->Rigidbody->set_gravityScale(0.0f);
    critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
    RunFrames(1);
    Zapper2* zapper = NewZapper(200.0f);
    // The zapper is disabled so that the frame loop leaves it alone, and Start is then called by
    // hand. That shows the result of the start's cast before a live one follows.
    zapper->set_enabled(false);
    RunFrames(1);
    zapper->Start();
    EXPECT_FALSE(critter->Dead) << "the start's cast is not live";
    // The critter's box is 60 units high and centred at 400. Its underside is at 370, which is 270
    // from the zapper.
    EXPECT_NEAR(zapper->Length, 270.0f, 1e-2f);
    zapper->set_enabled(true);
    RunFrames(1);
    EXPECT_TRUE(critter->Dead);
    EXPECT_NEAR(zapper->Length, 700.0f, 1e-2f) << "the beam passes the dead critter at once";
}

TEST_F(Zappers, AnExplosiveInTheBeamGoesOffOnceAndABreakableOneNotAtAll)
{
    LevelObject2* drum = Thing<LevelObject2>(200.0f, 300.0f, true);
    // This box does not explode and ends the beam: its underside is at 480, 380 units from the
    // zapper.
    Thing<LevelObject2>(200.0f, 500.0f, false);
    Zapper2* zapper = NewZapper(200.0f);
    RunFrames(1);
    // The handler just counts and leaves the drum in place, so the beam keeps meeting it. A count
    // of 1 shows that it is set off once and then passed.
    EXPECT_EQ(g_Explosions, 1) << "the chain skips what it already set off";
    EXPECT_NEAR(zapper->Length, 380.0f, 1e-2f) << "and ends on what lies behind it";
    Object::DestroyImmediate(drum->get_gameObject());

    BreakableObject2* wall = Thing<BreakableObject2>(600.0f, 300.0f, true);
    Zapper2* blocked = NewZapper(600.0f);
    RunFrames(3);
    EXPECT_EQ(g_Explosions, 1);
    // The wall's underside is at 280, 180 units above the zapper. Several frames are run, so a
    // later cast would have had its chance to break it.
    EXPECT_NEAR(blocked->Length, 180.0f, 1e-2f) << "the breakable wall stops the beam";
    EXPECT_TRUE(Object::op_Implicit(wall));
}

TEST_F(Zappers, TheBeamAnimatesThroughItsEightFramesTwelveTimesASecond)
{
    Zapper2* zapper = NewZapper(200.0f);
    RunFrames(1);
    // Offset and timer are both cleared, so the first recorded change is the step from frame 0 to
    // frame 1.
    zapper->vecTexOffset.y = 0.0f;
    zapper->timer = 0.0f;
    std::vector<float> offsets;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        const float before = zapper->vecTexOffset.y;
        RunFrames(1);
        if (zapper->vecTexOffset.y != before)
        {
            offsets.push_back(zapper->vecTexOffset.y);
        }
    }
    // At twelve steps a second one lasts five frames, which gives 12 in 60 frames. If rounding
    // stretches a step to six frames, 10 are left.
    ASSERT_GE(offsets.size(), 10u);
    EXPECT_LE(offsets.size(), 12u);
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        // The offset moves by an eighth of the texture and wraps: entry 6 is 0.875 and entry 7 is
        // 0 again. Eighths are exact in a float, so equality holds.
        EXPECT_EQ(offsets[i], float((i + 1) % 8) * 0.125f) << i;
    }
    // The texture repeats once in 512 units, so a beam of 2000 carries 3.90625 repeats.
    EXPECT_NEAR(zapper->vecTexScale.x, 2000.0f / 512.0f, 1e-4f);
}

TEST_F(Zappers, TheHumPlaysWhileAnyZapperIsOnAndTheCountStaysClamped)
{
    Zapper2* first = NewZapper(200.0f, true, 3);
    Zapper2* second = NewZapper(400.0f, true, 4);
    RunFrames(1);
    EXPECT_EQ(Zapper2::Active, 2);
    ASSERT_TRUE(Object::op_Implicit(Zapper2::sfx));

    auto* button = NewObject("Button")->AddComponent<LevelObject2>();
    auto signal = [&](int32_t id)
    {
        button->UniqueID = id;
        // Zappers listen to a signal of their own, not the one that switches the fans.
        InputOutput::SendMessage(Managed::InternString(SceneNames::kZapperSwitchSignal), button->AsObject(), nullptr);
    };
    signal(3);
    EXPECT_FALSE(first->Enabled);
    EXPECT_EQ(Zapper2::Active, 1);
    EXPECT_FALSE(first->Collider->get_enabled());
    signal(4);
    EXPECT_EQ(Zapper2::Active, 0);
    signal(5);
    EXPECT_TRUE(!first->Enabled && !second->Enabled) << "another sender changes nothing";
    signal(3);
    EXPECT_EQ(Zapper2::Active, 1);

    // A record that says off, started with its box on, counts as switched off, never below 0.
    Zapper2::Active = 0;
    Zapper2* off = NewZapper(600.0f, false);
    RunFrames(1);
    // Switching this zapper off would lower the count from 0, and the clamp keeps it there.
    EXPECT_EQ(Zapper2::Active, 0);
    EXPECT_FALSE(off->Collider->get_enabled());
}

TEST_F(Zappers, APaletteZapperDoesNotSubscribeAndTheTriggerZapsAnEnteringCritterOnce)
{
    GameObject* container = NewObject("Editor container");
    auto* editor = NewObject("Editor")->AddComponent<LevelEditor2>();
    RunFrames(1);
    // The container is assigned after the editor's first frame, so nothing done at its start can
    // replace it.
    editor->Container = container;
    Zapper2* palette = NewZapper(200.0f);
    // The zapper is moved under the container before its first frame, because it decides at its
    // start whether to subscribe.
    palette->get_transform()->set_parent(container->get_transform());
    RunFrames(1);
    EXPECT_FALSE(palette->bSubscribed);
    editor->Container = nullptr;
    Object::DestroyImmediate(editor->get_gameObject());

    Critter2* critter = Crate<Critter2>(800.0f, 400.0f, 40.0f, 60.0f);
    critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
    GameObject* zone = NewObject("Zap zone");
    auto* trigger = zone->AddComponent<ZapperTrigger>();
    RunFrames(1);
    // The zone has no collider and the handler is called by hand. The critter stands at x 800, far
    // from the zapper at 200, so the trigger alone accounts for its death.
    trigger->OnTriggerEnter2D(critter->Collider);
    EXPECT_TRUE(critter->Dead);
    EXPECT_EQ(trigger->testCrit, critter);
    // The deaths so far are kept as the reference: the second call for the same critter must leave
    // the number as it is.
    const int32_t deaths = rules->DeadCritters;
    EXPECT_GE(deaths, 1);
    trigger->OnTriggerEnter2D(critter->Collider);
    EXPECT_EQ(rules->DeadCritters, deaths) << "a dead critter is not zapped again";
}

} // namespace

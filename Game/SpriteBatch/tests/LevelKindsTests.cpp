// The placed kinds in play on a clock the test steps: blocks and info points, spikes, saws and live
// wires, springs and fans, buttons with what they switch, elevators, stop signs and glows.
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelLights.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "ParticleTestFixture.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"

#include <numbers>

namespace
{
using namespace ParticleTesting;
using Game::Button;
using Game::ButtonAlert;
using Game::Elevator;
using Game::GameEvents;
using Game::Level;
using Game::PhysObject;

// A 64th of a second is exact in binary, so adding up frames brings no rounding: 64 ticks make
// exactly one second, and a speed of 256 pixels a second is exactly 4 pixels a tick. The frame
// counts and exact comparisons in the tests below rest on this value.
constexpr double kFrame = 1.0 / 64.0;

// Counts the alerts of the button event and the departures of the elevator event.
struct EventListener : Managed::Object
{
    // Nothing sets the counters before a test reads them, so they rely on a new managed object
    // starting out zeroed.
    int32_t Downs;
    int32_t Ups;
    int32_t Departures;

    // The conditional yields the field itself, not its value, so the increment lands in the chosen
    // counter. An alert other than Down counts as an up.
    void OnButtonClick(Button*, ButtonAlert alert) { ++(alert == ButtonAlert::Down ? Downs : Ups); }

    void OnElevator(Elevator*) { ++Departures; }
};

// Registers the listener with the managed runtime so that delegates can be bound to its methods.
// The order of the Method calls matters: the level end test binds its elevator delegate through
// methods[1], which has to stay OnElevator.
Managed::Class* const s_EventListener =
    Managed::ClassBuilder<EventListener>("Assembly-LevelKindsTest.dll", "LevelKindsTest", "EventListener")
        .Field<&EventListener::Downs>("Downs")
        .Field<&EventListener::Ups>("Ups")
        .Field<&EventListener::Departures>("Departures")
        .Method<&EventListener::OnButtonClick>("OnButtonClick")
        .Method<&EventListener::OnElevator>("OnElevator")
        .Register();

// Runs one of the base's operations through the object's own slot, as the session does.
void CallSlot(LevelObject* obj, const char* name, Level* level = nullptr)
{
    // The name is looked up among the methods of LevelObject and only then resolved to the
    // override of the object's own class, so a name that the base doesn't declare fails here. The
    // loop doesn't stop at a hit: if the base has two methods of one name, the last one is taken.
    const Managed::Method* base = nullptr;
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == name)
        {
            base = method;
        }
    }
    // A failed assertion returns from this helper only. The test that called it goes on, with the
    // operation not run.
    ASSERT_NE(base, nullptr);
    void* const args[] = {level};
    Managed::Object* exception = nullptr;
    // A null level means that the operation takes no arguments, as with "Destroy"; otherwise the
    // level is passed as the single one, as with "Update". An exception thrown by the operation
    // comes back through the last parameter and fails the test instead of unwinding through it.
    Managed::Invoke(Managed::GetVirtualMethod(obj, base), obj, args, level != nullptr ? 1 : 0, &exception);
    EXPECT_EQ(exception, nullptr);
}

// Fixture that swaps the globals which the placed kinds read (audio, palette, texture sheets) for
// small known ones and puts the old ones back afterwards. Objects go into the level through Make
// or Body; the test then moves the clock with Tick and updates the objects it watches itself, so
// nothing else changes between two checks.
class LevelKinds : public Particles
{
protected:
    void SetUp() override
    {
        Particles::SetUp();
        // After the reset the next frame takes a fixed small step; from then on frames are exact.
        Frame(0.02);
        GameEvents::Reset();
        savedAudio = MKMain::Audio;
        MKMain::Audio = nullptr;
        savedColors = MKIngame::ColorList;
        MKIngame::ColorList = Managed::NewList<VorlaEngine::Color>();
        // The order gives the colour indices: 0 is red, 1 green and 2 blue. The test of switched
        // objects expects a light of index 1 to turn out green.
        MKIngame::ColorList->Add(VorlaEngine::Color(1, 0, 0, 1));
        MKIngame::ColorList->Add(VorlaEngine::Color(0, 1, 0, 1));
        MKIngame::ColorList->Add(VorlaEngine::Color(0, 0, 1, 1));
        MKIngame::HasFluids = false;
        // Sheets wide enough for every strip the kinds animate.
        savedSheets = MKMain::texDebug;
        // The count has to exceed the highest texture id in use. The elevator doors take 60 and 61
        // and a switched-off coloured block takes 55, so 64 entries cover them. The entries share
        // one sheet, so a test here can tell pictures apart by TextureID but not by texture.
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<Texture2D>(), kSheetCount));
        Texture2D* sheet = NewTexture(1024, 512);
        for (int32_t i = 0; i < kSheetCount; ++i)
        {
            (*MKMain::texDebug)[i] = sheet;
        }
        // A new listener for each test keeps the counts of one test out of the next.
        listener = reinterpret_cast<EventListener*>(Managed::NewObject(s_EventListener));
    }

    // Runs even when an assertion has ended the test early, so it also undoes what single tests
    // change: the light mask set by the broken block test and the game speed that the spring test
    // halves. Handlers are dropped first and the base is torn down last.
    void TearDown() override
    {
        GameEvents::Reset();
        MKMain::Audio = savedAudio;
        MKIngame::ColorList = savedColors;
        MKMain::texDebug = savedSheets;
        MKIngame::texLight_Mask = nullptr;
        MKMain::GT = 1.0f;
        Particles::TearDown();
    }

    template <class T>
    T* Make(Vector2 at, Vector2 size = Vector2(64, 64))
    {
        // The size has to be set before the position. Setting the position moves the rectangle so
        // that it is centred there, and assigning the rectangle afterwards would put it back at
        // the corner (0, 0). Example: a 64 by 64 object made at (32, 132) gets a rectangle whose
        // top is at 132 - 32 = 100.
        T* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->BoundingRect = Rect(0, 0, size.x, size.y);
        obj->set_Position(at);
        level->ListAllObjects->Add(obj);
        return obj;
    }

    PhysObject* Body(Vector2 at, Vector2 velocity = Vector2())
    {
        PhysObject* body = Make<PhysObject>(at, Vector2(32, 32));
        // Without gravity a change in the body's velocity can only come from the object under
        // test, so the fan tests can compare exact speeds.
        body->Gravity = 0.0f;
        body->Velocity = velocity;
        return body;
    }

    void ListenToButtons() { GameEvents::add_ButtonHandler(GameEvents::NewButtonHandler(listener)); }

    // Moves the clock only. Objects stand still until the test calls their Update, and a tick has
    // to come before that call for the object to see a new frame.
    void Tick() { Frame(kFrame); }

    static constexpr int32_t kSheetCount = 64;

    Game::AudioManager* savedAudio = nullptr;
    Managed::ArrayOf<Texture2D*>* savedSheets = nullptr;
    Managed::List<VorlaEngine::Color>* savedColors = nullptr;
    EventListener* listener = nullptr;
};

// The block covers y 300 to 364, so the fire at (200, 300) sits on its top edge, while the other
// fire sits on the top edge of the second block. Breaking the first block may put out only the
// first fire. The block turns intangible at once but isn't yet marked for removal.
TEST_F(LevelKinds, ABrokenBlockStopsNothingAtOnceAndPutsOutTheFiresOnIt)
{
    auto* block = Make<Game::LevelBreakableObject>(Vector2(200, 332));
    LevelObject* other = Block(Rect(600, 300, 64, 64));
    Game::Fire* onBlock = Game::Fire::New(level, Vector2(200, 300));
    Game::Fire* onOther = Game::Fire::New(level, Vector2(632, 300));
    // The mask needs a real texture beforehand, or the later check that breaking the block cleared
    // it would hold without proving anything.
    MKIngame::texLight_Mask = NewTexture(4, 4);

    CallSlot(block, "Destroy");

    EXPECT_EQ(block->CollisionRules, CollisionRules::Intangible);
    EXPECT_FALSE(block->ScheduleRemoval);
    EXPECT_EQ(MKIngame::texLight_Mask, nullptr);
    EXPECT_TRUE(onBlock->ScheduleRemoval);
    EXPECT_FALSE(onOther->ScheduleRemoval);
    EXPECT_EQ(other->CollisionRules, CollisionRules::Solid);
}

// Follows the point for four seconds and keeps the extremes of its height. 276 and 324 are 300
// minus and plus 24. The small tolerance is there because a frame need not fall exactly on a
// turning point, while x has to stay exact.
TEST_F(LevelKinds, AnInfoPointBobsTwentyFourPixelsAndNeverSideways)
{
    auto* point = Make<Game::InfoPoint>(Vector2(100, 300));
    float low = 1e9f;
    float high = -1e9f;
    for (int32_t i = 0; i < 64 * 4; ++i)
    {
        Tick();
        point->Update(level);
        EXPECT_EQ(point->position.x, 100.0f);
        low = std::min(low, point->position.y);
        high = std::max(high, point->position.y);
    }
    EXPECT_NEAR(low, 276.0f, 0.05f);
    EXPECT_NEAR(high, 324.0f, 0.05f);
}

// The spikes' rectangle runs from y 100 to 164, and the first update cuts it to its lower half,
// 132 to 164. The second update is there to show that the cut happens once: halving again would
// move the top to 148.
TEST_F(LevelKinds, SpikesKeepTheirLowerHalfAndSawsStartSpinning)
{
    auto* spikes = Make<Game::Spikes>(Vector2(32, 132));
    ASSERT_EQ(spikes->BoundingRect.y(), 100.0f);
    spikes->Update(level);
    EXPECT_EQ(spikes->BoundingRect.y(), 132.0f);
    EXPECT_EQ(spikes->BoundingRect.height(), 32.0f);
    spikes->Update(level);
    EXPECT_EQ(spikes->BoundingRect.y(), 132.0f);
    EXPECT_EQ(spikes->BoundingRect.height(), 32.0f);

    // This saw is made without Make, so it isn't in the level's list. It is activated and updated
    // by hand.
    auto* saw = static_cast<Game::Buzzsaw*>(Game::NewLevelObject(Managed::ClassOf<Game::Buzzsaw>()));
    EXPECT_EQ(saw->Radius, 48.0f);
    EXPECT_EQ(saw->origin, Vector2(64, 64));
    saw->TextureID = 12;
    saw->IsPhysical = true;
    CallSlot(saw, "LegacyActivate", level);
    EXPECT_FALSE(saw->IsPhysical);
    // Find returns the address of the stored entry, or null for a missing key, hence the checks
    // before the pointers are followed.
    Game::Animation** spin = saw->AnimationList->Find(Managed::NewString(Game::AnimationNames::kSawSpin));
    Game::Animation** bloodied = saw->AnimationList->Find(Managed::NewString(Game::AnimationNames::kSawBloodied));
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(bloodied, nullptr);
    EXPECT_EQ(saw->AnimationCurrent, *spin);
    // A saw that hasn't been activated spins at frame rate 48, as LevelObjectCopiesTests checks,
    // so 16 shows that activation has set up the animation for play.
    EXPECT_EQ((*spin)->Framerate, 16);
    EXPECT_EQ((*bloodied)->YPosition, 128);
    // Activation may turn the saw to an angle of its own, but it has to be a whole number of
    // degrees. The tolerance absorbs the float conversion from radians.
    const float degrees = saw->Rotation * 57.29578f;
    EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
    Tick();
    saw->Update(level);
    EXPECT_GT((*spin)->frameTimer, 0.0f);
}

// Runs the wire for seven seconds, first disabled and then enabled. The swing has to be the same
// in both cases, and only the enabled wire may spark.
TEST_F(LevelKinds, ALiveWireSwingsAlwaysAndSparksOnlyWhenOnAndNearVertical)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        auto* wire = Make<Game::Livewire>(Vector2(300, 100), Vector2(32, 128));
        wire->Enabled = enabled;
        int32_t sparks = 0;
        float widest = 0.0f;
        for (int32_t i = 0; i < 60 * 7; ++i)
        {
            Frame(1.0 / 60.0);
            Managed::Object* before = wire->flash;
            wire->Update(level);
            widest = std::max(widest, std::fabs(wire->Rotation));
            // A new flash object is the sign of a spark, so the pointer is compared across the
            // update. The two limits of 0.25 have different units: a spark needs the wire within
            // 0.25 degrees of vertical, while the swing below reaches 0.25 radians, about 14
            // degrees.
            if (wire->flash != before)
            {
                ++sparks;
                EXPECT_LT(std::fabs(wire->Rotation * 57.29578f), 0.25f);
            }
        }
        EXPECT_NEAR(widest, 0.25f, 0.01f);
        // The flash sits at the wire's lower end: 100 plus its length of 128.
        EXPECT_EQ(wire->vecFlashPos, Vector2(300, 228));
        if (enabled)
        {
            EXPECT_GE(sparks, 2);
        }
        else
        {
            EXPECT_EQ(sparks, 0);
        }
    }
}

// Half game speed makes the one-second rest timer last 128 frames: after 127 it stands at 127/64 *
// 0.5 = 0.992 s, and the next tick reaches exactly 1. A timer on real time would have run out
// after 64.
TEST_F(LevelKinds, ASpringRestsAfterOneSecondOfGameTimeAndReExtends)
{
    auto* spring = Make<Game::Spring>(Vector2(400, 400));
    spring->Gravity = 0.0f;
    Game::Animation** rest = spring->AnimationList->Find(Managed::NewString(Game::AnimationNames::kDefault));
    ASSERT_NE(rest, nullptr);
    spring->Launch();
    EXPECT_NE(spring->AnimationCurrent, *rest);
    MKMain::GT = 0.5f;
    for (int32_t i = 0; i < 127; ++i)
    {
        Tick();
        spring->Update(level);
    }
    EXPECT_NE(spring->AnimationCurrent, *rest);
    Tick();
    spring->Update(level);
    EXPECT_EQ(spring->AnimationCurrent, *rest);
    EXPECT_EQ(spring->ResetTimer, 0.0f);

    MKMain::GT = 1.0f;
    // The picture is squashed to 16 pixels by hand. It grows by 4 pixels a frame, so six frames
    // give 16 + 24 = 40. Twelve frames reach the full 64, and the two frames left over show that
    // it stops there. The bottom edge stays 32 below the position, so the spring grows upwards.
    spring->DrawRect.m_Height = 16.0f;
    for (int32_t i = 0; i < 6; ++i)
    {
        Tick();
        spring->Update(level);
    }
    EXPECT_EQ(spring->DrawRect.height(), 40.0f);
    for (int32_t i = 0; i < 8; ++i)
    {
        Tick();
        spring->Update(level);
    }
    EXPECT_EQ(spring->DrawRect.height(), 64.0f);
    EXPECT_EQ(spring->RecoverHeight, 0.0f);
    EXPECT_EQ(spring->DrawRect.yMax(), float(int32_t(spring->position.y)) + 32.0f);
}

// All four objects lie inside the stream, so those that keep their speed do so for their kind or
// state (captured, dead, a target) and not for their place. The bodies themselves are not updated:
// they stay where they are and only their velocity changes.
TEST_F(LevelKinds, AnUpwardFanSlowsFallingBodiesToTheStreamSpeedOnly)
{
    auto* fan = Make<Game::Fan>(Vector2(640, 1200), Vector2(128, 64));
    fan->Enabled = true;
    PhysObject* body = Body(Vector2(640, 600), Vector2(0, 300));
    PhysObject* captured = Body(Vector2(600, 600), Vector2(0, 300));
    captured->Captured = true;
    auto* dead = Make<Game::Critter>(Vector2(680, 600), Vector2(32, 32));
    dead->Dead = true;
    dead->Velocity = Vector2(0, 300);
    auto* target = Make<Game::Target>(Vector2(640, 500), Vector2(32, 32));
    target->Velocity = Vector2(0, 300);

    Tick();
    fan->Update(level);
    auto* zone = static_cast<Game::FanPushZone*>(fan->PushZone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->PushZone, Rect(576, 112, 128, 1024));
    EXPECT_EQ(body->Velocity.y, 300.0f) << "nothing is pushed on the fan's first frame";
    float previous = body->Velocity.y;
    for (int32_t i = 0; i < 64; ++i)
    {
        Tick();
        fan->Update(level);
        // Each frame takes 16 off the velocity until it has passed -96, and then leaves it alone.
        // From 300, 24 pushes give -84, which is still above the limit, and the 25th gives -100,
        // where it stays. That is why the final speed is checked as a range 16 wide.
        const float expected = previous > -96.0f ? previous - 16.0f : previous;
        EXPECT_FLOAT_EQ(body->Velocity.y, expected);
        previous = body->Velocity.y;
    }
    EXPECT_LE(body->Velocity.y, -96.0f);
    EXPECT_GT(body->Velocity.y, -96.0f - 16.0f);
    EXPECT_EQ(captured->Velocity.y, 300.0f);
    EXPECT_EQ(dead->Velocity.y, 300.0f);
    EXPECT_EQ(target->Velocity.y, 300.0f);
}

// At 45 degrees the push zone stays an empty rectangle, so the body above the fan keeps its speed,
// though the blades turn and the emitter blows. Switching the fan off has to stop both on the next
// update.
TEST_F(LevelKinds, AFanOffTheRightAnglesSpinsAndBlowsButPushesNothing)
{
    auto* fan = Make<Game::Fan>(Vector2(640, 400), Vector2(128, 64));
    fan->Rotation = std::numbers::pi_v<float> / 4.0f;
    fan->Enabled = true;
    PhysObject* body = Body(Vector2(640, 300), Vector2(0, 300));
    auto* blades = reinterpret_cast<Game::Animation*>(fan->AnimationCurrent);
    ASSERT_NE(blades, nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        Tick();
        fan->Update(level);
    }
    auto* zone = static_cast<Game::FanPushZone*>(fan->PushZone);
    EXPECT_EQ(zone->PushZone, Rect());
    EXPECT_EQ(body->Velocity.y, 300.0f);
    EXPECT_GT(blades->frameTimer, 0.0f);
    ASSERT_NE(zone->Emitter, nullptr);
    EXPECT_TRUE(zone->Emitter->eEmitting);
    fan->Enabled = false;
    const float still = blades->frameTimer;
    Tick();
    fan->Update(level);
    EXPECT_EQ(blades->frameTimer, still);
    EXPECT_FALSE(zone->Emitter->eEmitting);
}

// Bubbles are drawn towards the stream's speed from both sides, unlike bodies, which keep a speed
// beyond it: a bubble at -200 in an upward stream is slowed to -184. Only the component along the
// stream changes, so the sideways 5 and 7 have to come out untouched.
TEST_F(LevelKinds, StreamsPushBubblesTowardsTheirSpeedFromEitherSide)
{
    struct Case
    {
        const char* what;
        float degrees;
        Vector2 before;
        Vector2 after;
    };

    const Case cases[] = {
        {"up, at rest", 0.0f, Vector2(5, 0), Vector2(5, -16)},
        {"up, faster than the stream", 0.0f, Vector2(0, -200), Vector2(0, -184)},
        {"right, at rest", 90.0f, Vector2(0, 7), Vector2(16, 7)},
        {"right, faster than the stream", 90.0f, Vector2(200, 0), Vector2(184, 0)},
        {"down, at rest", 180.0f, Vector2(0, 0), Vector2(0, 16)},
        {"left, faster than the stream", 270.0f, Vector2(-200, 0), Vector2(-184, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* fan = Make<Game::Fan>(Vector2(640, 400), Vector2(128, 64));
        fan->Rotation = c.degrees * 0.017453292f;
        Game::FanPushZone* zone = Game::FanPushZone::New(fan);
        Vector2 v = c.before;
        zone->PushBubble(v, 16.0f);
        EXPECT_EQ(v, c.after);
    }
}

// One body presses the button at 320 pixels a second, 5 a frame, so the 20 pixels to the push
// position take four frames. The rectangle keeps its place at y 268 while the button sinks, so the
// body still touches it. Further frames must neither overshoot nor raise the event again.
TEST_F(LevelKinds, AButtonPressesAlongItsAxisFromAFixedRectangle)
{
    ListenToButtons();
    auto* button = Make<Button>(Vector2(200, 300));
    PhysObject* body = Body(Vector2(200, 290));
    Tick();
    button->Update(level);
    EXPECT_EQ(button->pushPosition, Vector2(200, 320));
    EXPECT_EQ(button->BoundingRect.x(), 168.0f);
    EXPECT_EQ(button->BoundingRect.y(), 268.0f);
    EXPECT_EQ(listener->Downs, 1);
    for (int32_t i = 0; i < 3; ++i)
    {
        Tick();
        button->Update(level);
    }
    EXPECT_EQ(button->position, Vector2(200, 320)) << "20 pixels in 1/16 s";
    Tick();
    button->Update(level);
    EXPECT_EQ(button->position, Vector2(200, 320));
    EXPECT_EQ(button->BoundingRect.y(), 268.0f);

    // A body that isn't physical no longer presses. The button returns to its start within five
    // frames and reports a single up.
    body->IsPhysical = false;
    for (int32_t i = 0; i < 5; ++i)
    {
        Tick();
        button->Update(level);
    }
    EXPECT_EQ(button->position, Vector2(200, 300));
    EXPECT_EQ(listener->Downs, 1);
    EXPECT_EQ(listener->Ups, 1);

    // Turned by half a circle, the axis points up, and the rectangle's top lies at 300, not at 268
    // as for the upright button at the same height.
    auto* flipped = Make<Button>(Vector2(600, 300));
    flipped->Rotation = std::numbers::pi_v<float>;
    Tick();
    flipped->Update(level);
    EXPECT_EQ(flipped->Axis, Vector2(0, -1));
    EXPECT_EQ(flipped->BoundingRect.y(), 300.0f);
    EXPECT_EQ(flipped->BoundingRect.x(), 568.0f);
}

// Two bodies move the button 10 pixels in the first frame, where one moves it 5. Both then let go
// halfway, at 310: a one-touch button still travels on to 320, stays there and reports no up.
TEST_F(LevelKinds, TwoBodiesPressTwiceAsFastAndOneTouchStaysDown)
{
    ListenToButtons();
    auto* button = Make<Button>(Vector2(200, 300));
    button->OneTouch = true;
    PhysObject* first = Body(Vector2(190, 290));
    PhysObject* second = Body(Vector2(210, 290));
    Tick();
    button->Update(level);
    EXPECT_EQ(button->position, Vector2(200, 310));
    first->IsPhysical = false;
    second->IsPhysical = false;
    for (int32_t i = 0; i < 8; ++i)
    {
        Tick();
        button->Update(level);
    }
    EXPECT_EQ(button->position, Vector2(200, 320));
    EXPECT_EQ(listener->Downs, 1);
    EXPECT_EQ(listener->Ups, 0);
}

TEST_F(LevelKinds, SwitchedObjectsFollowTheirButtonOrTheirColour)
{
    auto* first = Make<Button>(Vector2(100, 600));
    first->UniqueID = 5;
    first->ColorIndex = 1;
    auto* second = Make<Button>(Vector2(300, 600));
    second->UniqueID = 6;
    second->ColorIndex = 1;
    auto* other = Make<Button>(Vector2(500, 600));
    // Id 0 belongs to a real button here. Its press must not switch the light or the first block,
    // whose Activator was not set by the test.
    other->UniqueID = 0;
    other->ColorIndex = 2;

    auto* wire = Make<Game::Livewire>(Vector2(100, 100));
    wire->Activator = 5;
    auto* fan = Make<Game::Fan>(Vector2(200, 100));
    fan->Activator = 5;
    auto* light = Make<Game::ButtonLight>(Vector2(300, 100));
    light->ColorIndex = 1;
    auto* block = Make<Game::LevelColoredObject>(Vector2(400, 100));
    block->ColorIndex = 1;
    auto* linked = Make<Game::LevelColoredObject>(Vector2(500, 100));
    linked->ColorIndex = 2;
    linked->Activator = 6;
    for (LevelObject* obj : std::initializer_list<LevelObject*>{wire, fan, light, block, linked})
    {
        // Activation joins the object to the button event, so it has to come before the first
        // raised alert.
        CallSlot(obj, "LegacyActivate", level);
        CallSlot(obj, "Update", level);
    }
    EXPECT_EQ(light->Color, VorlaEngine::Color(0, 1, 0, 1));
    EXPECT_EQ(block->CollisionRules, CollisionRules::Solid);
    EXPECT_EQ(block->TextureID, 23);

    struct Step
    {
        Button* button;
        bool wire, light, block, linked;
    };

    // Each row gives the states after one press, building on the row before. The wire and the fan
    // follow the button with id 5, the light and the block follow colour 1 and flip in opposite
    // phase, as the block starts out enabled. The linked block answers to both its button 6 and
    // its own colour 2: the second press turns it off and the third, from the button with id 0,
    // turns it on again.
    const Step steps[] = {
        {first, true, true, false, true},
        {second, true, false, true, false},
        {other, true, false, true, true},
        {first, false, true, false, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.button->UniqueID);
        GameEvents::RaiseButton(step.button, ButtonAlert::Down);
        EXPECT_EQ(wire->Enabled, step.wire);
        EXPECT_EQ(fan->Enabled, step.wire);
        EXPECT_EQ(light->Enabled, step.light);
        EXPECT_EQ(block->Enabled, step.block);
        EXPECT_EQ(block->CollisionRules, step.block ? CollisionRules::Solid : CollisionRules::Intangible);
        EXPECT_EQ(block->TextureID, step.block ? 23 : 55);
        EXPECT_EQ(block->IsSolidObject, step.block);
        EXPECT_EQ(linked->Enabled, step.linked);
    }
}

// A count of 2 shows that New places the glow in the level beside its light. The glow copies
// position, scale and visibility from the light on its own update. Half a second turns it by -15
// degrees, so it turns at 30 degrees a second.
TEST_F(LevelKinds, GlowsFollowTheirLightAndTurnOnGameTime)
{
    auto* light = Make<Game::ButtonLight>(Vector2(300, 100));
    light->Enabled = true;
    light->Scale = 2.0f;
    auto* glow = Game::ButtonLightGlow::New(light, -1);
    EXPECT_EQ(glow->Kind, LevelObjectKind::ButtonLightGlow);
    EXPECT_EQ(level->ListAllObjects->Count(), 2);
    const float start = glow->Rotation;
    light->set_Position(Vector2(320, 140));
    Frame(0.5);
    glow->Update(level);
    EXPECT_TRUE(glow->Visible);
    EXPECT_EQ(glow->position, Vector2(320, 140));
    EXPECT_EQ(glow->Scale, 2.0f);
    EXPECT_NEAR(glow->Rotation - start, -15.0f * 0.017453292f, 1e-5f);
    light->Enabled = false;
    Tick();
    glow->Update(level);
    EXPECT_FALSE(glow->Visible);
}

class Elevators : public LevelKinds
{
protected:
    Elevator* Cage(float x)
    {
        auto* elevator = Make<Elevator>(Vector2(x, 300), Vector2(256, 256));
        // Only a button given the id 9 by a test can work this cage.
        elevator->Activator = 9;
        return elevator;
    }

    void Run(Elevator* elevator, int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
        {
            Tick();
            elevator->Update(level);
        }
    }

    // Half the door opening, measured from the left door to the cage's centre: 32 when shut, at
    // least 88 when open. It follows DoorL unchecked, so the cage needs its doors by then; the
    // tests run the cage before they ask.
    static float Gap(const Elevator* elevator)
    {
        return Vector2::Distance(elevator->DoorL->position, elevator->position);
    }
};

TEST_F(Elevators, TheCageIsMirroredOnTheLeftHalfAndBuiltWithWallsAndRope)
{
    Elevator* left = Cage(200);
    Run(left, 1);
    EXPECT_EQ(left->SpriteEffects, Game::SpriteEffects::FlipHorizontally);
    EXPECT_EQ(left->DoorL->SpriteEffects, Game::SpriteEffects::FlipHorizontally);
    EXPECT_EQ(left->DoorL->TextureID, 61);
    EXPECT_EQ(left->DoorR->TextureID, 60);
    // The 256 by 256 square around (200, 300) starts at (72, 172), and the rectangle is drawn in
    // by one pixel on each side.
    EXPECT_EQ(left->BoundingRect, Rect(73, 173, 254, 254));
    EXPECT_EQ(left->DefaultHeight, 300.0f);
    EXPECT_EQ(left->DoorL->position, Vector2(168, 300));
    EXPECT_EQ(left->DoorR->position, Vector2(232, 300));
    EXPECT_EQ((*left->Rope)[5]->position, Vector2(200, 300 - 126 - 640));
    // Counted before the second cage is made, as that one would bring walls of its own.
    int32_t walls = 0;
    for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
    {
        walls += (*level->ListAllObjects)[i]->CollisionRules == CollisionRules::Prison ? 1 : 0;
    }
    EXPECT_EQ(walls, 4);

    Elevator* right = Cage(1000);
    Run(right, 1);
    EXPECT_EQ(right->SpriteEffects, Game::SpriteEffects::None);
    EXPECT_EQ(right->DoorL->TextureID, 60);
    EXPECT_EQ(right->DoorR->TextureID, 61);
}

// The button's id matches the cage's Activator. While the body rests on the button the doors open
// and stay open; once it stops pressing, the button's up closes them again.
TEST_F(Elevators, AnOrdinaryButtonHoldsTheDoorsOpen)
{
    Elevator* elevator = Cage(1000);
    auto* button = Make<Button>(Vector2(400, 600));
    button->UniqueID = 9;
    elevator->LegacyActivate(level);
    PhysObject* body = Body(Vector2(400, 590));
    for (int32_t i = 0; i < 64; ++i)
    {
        Tick();
        button->Update(level);
        elevator->Update(level);
    }
    EXPECT_TRUE(elevator->Enabled);
    EXPECT_GE(Gap(elevator), 88.0f);
    body->IsPhysical = false;
    for (int32_t i = 0; i < 64; ++i)
    {
        Tick();
        button->Update(level);
        elevator->Update(level);
    }
    EXPECT_FALSE(elevator->Enabled);
    EXPECT_FLOAT_EQ(Gap(elevator), 32.0f);
}

TEST_F(Elevators, AtTheLevelEndTheDoorsCloseBeforeTheCaughtLeaveAndTheCageRisesOnce)
{
    // Binds the listener's second registered method, OnElevator, so that departures are counted.
    GameEvents::add_ElevatorHandler(reinterpret_cast<Game::ElevatorEventHandler*>(
        Managed::NewDelegate(Managed::ClassOf<Game::ElevatorEventHandler>(), listener, s_EventListener->methods[1])));
    level->Ruleset = Game::Ruleset::New();
    Elevator* elevator = Cage(1000);
    elevator->LegacyActivate(level);
    elevator->Enabled = true;
    Run(elevator, 64);
    ASSERT_GE(Gap(elevator), 88.0f);
    PhysObject* caught = Body(Vector2(1000, 300));
    caught->Captured = true;

    elevator->set_LevelEnding(true);
    // While the doors are closing the cage must stay at its height and the caught body must not
    // yet be marked for removal. The frame that shuts them is left out of the height check. The
    // limit of 128 keeps doors that don't close from hanging the test.
    for (int32_t i = 0; i < 128 && Gap(elevator) > 32.0f; ++i)
    {
        EXPECT_FALSE(caught->ScheduleRemoval);
        const float y = elevator->position.y;
        Run(elevator, 1);
        if (Gap(elevator) > 32.0f)
        {
            EXPECT_EQ(elevator->position.y, y);
        }
    }
    ASSERT_FLOAT_EQ(Gap(elevator), 32.0f);
    EXPECT_TRUE(caught->ScheduleRemoval);
    EXPECT_FALSE(elevator->Enabled);
    const float y = elevator->position.y;
    Run(elevator, 1);
    EXPECT_FLOAT_EQ(y - elevator->position.y, 4.0f) << "256 px/s";
    EXPECT_FLOAT_EQ(elevator->DoorL->position.y, elevator->position.y);
    // At 4 pixels a frame, 200 frames are 800 pixels, well past the top of the level, yet the
    // departure is reported once and the ending flag is cleared.
    Run(elevator, 200);
    EXPECT_LT(elevator->position.y, -128.0f);
    EXPECT_EQ(listener->Departures, 1);
    EXPECT_FALSE(elevator->get_LevelEnding());
}

// The doors are shut from the start, so the cage rises 4 pixels, to 296, in the first frame in
// both cases. The caught body is taken only if the rules' tracker already holds the departure.
TEST_F(Elevators, AShutCageTakesTheCaughtOnlyOnceTheRulesSawItDepart)
{
    for (bool departed : {false, true})
    {
        SCOPED_TRACE(departed ? "departed" : "not departed");
        auto* rules = Game::Ruleset::New();
        rules->Tracker_ElevatorDeparted = departed;
        level->Ruleset = rules;
        Elevator* elevator = Cage(1000);
        elevator->LegacyActivate(level);
        PhysObject* caught = Body(Vector2(1000, 300));
        caught->Captured = true;
        elevator->set_LevelEnding(true);
        Run(elevator, 1);
        EXPECT_EQ(caught->ScheduleRemoval, departed);
        EXPECT_FLOAT_EQ(elevator->position.y, 296.0f);
    }
}

TEST_F(Elevators, InATwoPlayerLevelNothingMoves)
{
    level->RulesetType = Game::RulesetType::Multiplayer;
    Elevator* elevator = Cage(1000);
    elevator->Enabled = true;
    elevator->set_LevelEnding(true);
    Run(elevator, 64);
    EXPECT_FLOAT_EQ(Gap(elevator), 32.0f);
    EXPECT_EQ(elevator->position.y, 300.0f);
}

// Activating twice must leave one handler, not two, and a single "Unsubcribe" has to remove it.
// The names are matched against the method table as spelled there. A null ButtonHandler at the end
// means that no other handler was left on the event.
TEST_F(LevelKinds, KindsThatJoinTheButtonEventLeaveNoHandlerBehind)
{
    LevelObject* const kinds[] = {
        Make<Game::Livewire>(Vector2(100, 100)),    Make<Game::Fan>(Vector2(200, 100)),
        Make<Game::ButtonLight>(Vector2(300, 100)), Make<Game::LevelColoredObject>(Vector2(400, 100)),
        Make<Elevator>(Vector2(900, 300)),
    };
    for (LevelObject* kind : kinds)
    {
        SCOPED_TRACE(Managed::GetObjectClass(kind)->name);
        CallSlot(kind, "LegacyActivate", level);
        CallSlot(kind, "LegacyActivate", level);
        EXPECT_EQ(GameEvents::ButtonHandlersOf(kind), 1);
        CallSlot(kind, "Unsubcribe");
        EXPECT_EQ(GameEvents::ButtonHandlersOf(kind), 0);
        EXPECT_EQ(GameEvents::ElevatorHandlersOf(kind), 0);
    }
    EXPECT_EQ(GameEvents::ButtonHandler, nullptr);

    auto* fan = Make<Game::Fan>(Vector2(200, 300));
    fan->Update(level);
    fan->Update(level);
    EXPECT_EQ(GameEvents::ButtonHandlersOf(fan), 1) << "a fan joins on its first frame when not activated";
}

// The wall ends at x 160 beside the sign at x 200 and closes its left side. The bullseye stands on
// the right but stops nothing, so one block is planted there, starting at the sign's right edge,
// 200 + 32 = 232.
TEST_F(LevelKinds, AStopSignPlantsBlocksOnceOnTheOpenSidesOnly)
{
    LevelObject* wall = Block(Rect(100, 200, 60, 100));
    // Only a solid rule closes a side: a bullseye is a solid object that stops nothing.
    auto* bullseye = Make<Game::Bullseye>(Vector2(260, 240));
    ASSERT_TRUE(bullseye->IsSolidObject);
    auto* sign = Make<Game::StopSign>(Vector2(200, 300));
    const auto stopBlocks = [this]
    {
        std::vector<LevelObject*> found;
        for (int32_t i = 0; i < level->ListAllObjects->Count(); ++i)
        {
            LevelObject* obj = (*level->ListAllObjects)[i];
            if (obj->Kind == LevelObjectKind::StopBlock)
            {
                found.push_back(obj);
            }
        }
        return found;
    };
    CallSlot(sign, "Update", level);
    std::vector<LevelObject*> planted = stopBlocks();
    ASSERT_EQ(planted.size(), 1u);
    EXPECT_EQ(planted[0]->BoundingRect, Rect(232, 204, 16, 80));
    EXPECT_EQ(planted[0]->get_Origin().x, 1.0f);
    EXPECT_EQ(planted[0]->CollisionRules, CollisionRules::StopBlock);
    EXPECT_FALSE(planted[0]->Visible);

    // Moving the sign and opening the wall would give it new free sides, so the unchanged count
    // shows that planting happens only once.
    sign->set_Position(Vector2(600, 300));
    wall->CollisionRules = CollisionRules::Intangible;
    sign->Update(level);
    EXPECT_EQ(stopBlocks().size(), 1u);
    EXPECT_EQ(planted[0]->BoundingRect, Rect(232, 204, 16, 80));
}

// A drift of 1.5 seconds is 96 frames: 95 on the way and one that lands on the goal. Goals are
// whole 1024ths between the two limits, and 0.6 * 1024 = 614.4 is cut to 614. The bounds use min
// and max because a drift may go either way.
TEST_F(LevelKinds, ALightGlowDriftsToANewLevelEachPeriod)
{
    Game::LightGlow* glow =
        Game::LightGlow::New(Vector2(100, 100), 1.0f, VorlaEngine::Color(1, 1, 1, 1), 1.5f, 0.6f, 1.0f);
    Tick();
    glow->Update(level);
    for (int32_t drift = 0; drift < 4; ++drift)
    {
        const float goal = glow->goal;
        EXPECT_GE(goal, 614.0f / 1024.0f);
        EXPECT_LT(goal, 1.0f);
        EXPECT_EQ(goal * 1024.0f, std::floor(goal * 1024.0f));
        const float from = glow->Alpha;
        for (int32_t i = 0; i < 95; ++i)
        {
            Tick();
            glow->Update(level);
            EXPECT_GE(glow->Alpha, std::min(from, goal) - 1e-6f);
            EXPECT_LE(glow->Alpha, std::max(from, goal) + 1e-6f);
        }
        Tick();
        glow->Update(level);
        EXPECT_EQ(glow->Alpha, goal) << "the drift ends exactly on its goal";
    }

    auto* light = Make<Game::ButtonLight>(Vector2(300, 100));
    light->Enabled = true;
    glow->Parent = light;
    Tick();
    glow->Update(level);
    EXPECT_TRUE(glow->Enabled);
    light->Enabled = false;
    Tick();
    glow->Update(level);
    EXPECT_FALSE(glow->Enabled);
}

// The fade stays at 1 for half a second, then falls evenly to 0 at one second, so 0.75 s gives
// 0.5, and it doesn't go below 0 later.
TEST_F(LevelKinds, SmokeGlowsFadeAfterHalfASecondAndFaceTheirSource)
{
    ParticleEmitter* emitter = Emitter(Vector2(100, 100));
    Game::SmokeEmitter* smoke = Game::SmokeEmitter::New(emitter, nullptr, nullptr, true);
    EXPECT_TRUE(smoke->Enabled);
    EXPECT_FALSE(smoke->Visible);
    Particle* p = Particle::New(emitter);
    for (const auto& [life, fade] : {std::pair{0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}, {3.0f, 0.0f}})
    {
        p->LifeInSeconds = life;
        EXPECT_FLOAT_EQ(smoke->CalcGlowFade(p), fade) << life;
    }
    p->Position = Vector2(100, 200);
    // The angle points from the particle to the emitter at (100, 100): from (100, 200) that is the
    // direction (0, -100). Facing away reverses it, so a particle at (50, 100) gives (-50, 0).
    EXPECT_FLOAT_EQ(smoke->CalcGlowRotation(p), std::atan2(-100.0f, 0.0f));
    smoke->GlowRotation = Game::GlowRotation::RotateAwayFromSource;
    p->Position = Vector2(50, 100);
    EXPECT_FLOAT_EQ(smoke->CalcGlowRotation(p), std::atan2(0.0f, -50.0f));

    // With its emitter leaving and out of particles, the smoke marks itself for removal and lets
    // go of the emitter.
    emitter->ScheduleRemoval = true;
    emitter->TotalParticles = 0;
    smoke->Update(level);
    EXPECT_TRUE(smoke->ScheduleRemoval);
    EXPECT_EQ(smoke->Emitter, nullptr);
}
} // namespace

// Critters on a clock the test steps: the daze after being put down, walking and skidding, the
// ground test, skins, long frames, burning, shocks and fading, the death prediction, every kind of
// death and the kill statistics.
#include "Game/SpriteBatch/Content/Rumble.h"
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using Game::Critter;
using Game::DeathType;
using Game::LevelObject;
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// The time SteppedClock hands to the time manager, in seconds. Tick moves it forward and SetUp
// puts it back to zero, so a test decides exactly how long a frame lasts.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

// Records the deaths the class-wide event reports.
struct DeathListener : Managed::Object
{
    int32_t Calls;
    Critter* LastCritter;
    DeathType LastType;

    void OnDeath(Critter* critter, DeathType type)
    {
        ++Calls;
        LastCritter = critter;
        LastType = type;
    }
};

// SetUp builds its delegate from methods[0] of this class, so OnDeath has to stay the first method
// registered here.
Managed::Class* const s_DeathListener =
    Managed::ClassBuilder<DeathListener>("Assembly-CritterTest.dll", "CritterTest", "DeathListener")
        .Field<&DeathListener::Calls>("Calls")
        .Method<&DeathListener::OnDeath>("OnDeath")
        .Register();

// Holds the static game state a critter's Update and Kill depend on: clock, level, particle
// manager, player info and drag slots. SetUp gives these known values before a test, and TearDown
// clears the pointers so that later tests don't meet objects of this one.
class Critters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The time manager is made once and stays in its slot between tests, since TearDown
        // doesn't remove it. What carries over is put right by the calls below.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        // High enough that a long frame reaches the critter at its full length.
        // GroundSkinsAndLongFrames steps 0.3 s and relies on that to cross the 0.25 s limit.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        // The reset comes after g_Seconds is zeroed and the stepped clock is installed, so that
        // the manager starts from the test's zero and the first Tick yields just the step asked
        // for.
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        MKMain::GameState = Game::GameState::Ingame;
        MKMain::GT = 1.0f;
        Game::MKMainMenu::menuLastActive = 0;
        level = Game::Level::New();
        // One screen of margin on every side of the 1280 x 720 area: x runs from -1280 to 2560 and
        // y from -720 to 1440, so the positions used in these tests lie well inside.
        level->rectOutOfBounds = Rect(-1280, -720, 3840, 2160);
        MKIngame::LevelCurrent = level;
        MKIngame::TotalDeadCritters = 0;
        MKIngame::OriginalCritterCount = 0;
        // The result is dropped; the getter runs first because the next lines go through the
        // lvlDragObject field directly.
        MKIngame::get_lvlDragObject();
        (*MKIngame::lvlDragObject)[0] = nullptr;
        (*MKIngame::lvlDragObject)[1] = nullptr;
        Game::ParticleManager::InitializeClass();
        MKMain::ParticleManager = Game::ParticleManager::New();
        MKMain::ParticleManager->Activate(level);
        MKMain::ParticleManager->RefreshGlobalParticleList();
        info = Game::PlayerStoredInfo::New();
        // Six flags, indexed 0 to 5. The loops over this array in the tests use the same count, so
        // the two must change together.
        info->Ac_KillTypes =
            reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 6));
        info->Ac_TotalKills = 0;
        info->DeathRumble = true;
        MKMain::PlayerInfo = info;
        Game::DecalManager::get_Decals()->Clear();
        Game::DecalManager::TotalDecals = 0;
        // Stands for no rumble: a death that leaves the pad alone must leave -1 here, as the table
        // in EachKindOfDeathHasItsEffects expects.
        Game::Rumble::TimerThreshold = -1.0f;
        Critter::CritterLastFlicked = nullptr;
        listener = reinterpret_cast<DeathListener*>(Managed::NewObject(s_DeathListener));
        handler = reinterpret_cast<Game::DeathEventHandler*>(
            Managed::NewDelegate(Managed::ClassOf<Game::DeathEventHandler>(), listener, s_DeathListener->methods[0]));
        Critter::add_DeathHandler(handler);
    }

    void TearDown() override
    {
        // The death event belongs to the class, not to a critter, so it outlives the fixture. A
        // handler left behind would keep calling this test's listener on deaths in later tests.
        Critter::remove_DeathHandler(handler);
        MKIngame::LevelCurrent = nullptr;
        MKMain::ParticleManager = nullptr;
        MKMain::PlayerInfo = nullptr;
        MKMain::GameState = Game::GameState::Setup;
        // GroundSkinsAndLongFrames turns focus off and leaves it so; without this line critters in
        // later tests would stand still.
        MKMain::isFocused = true;
        Game::MKMainMenu::menuLastActive = 0;
        Critter::CritterLastFlicked = nullptr;
    }

    // Moves the clock before the manager samples it, so the step is already the current frame's
    // delta when a critter updates. A step of zero gives a frame without time.
    void Tick(double seconds)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
    }

    // Frames of the given length, each updating the critters given.
    void Run(std::initializer_list<Critter*> critters, double seconds, int32_t frames)
    {
        for (int32_t k = 0; k < frames; ++k)
        {
            // One tick per frame, shared by the critters in the list. The level itself isn't
            // updated, so a critter left out of the list stays as it was, even while it is in
            // ListAllObjects.
            Tick(seconds);
            for (Critter* critter : critters)
            {
                critter->Update(level);
            }
        }
    }

    // Takes the rectangle by its top left corner and size, and turns it into a box at the origin
    // plus a centre position. Rect(0, 400, 1280, 40) becomes a 1280 x 40 box at (640, 420), with
    // its top at y = 400.
    template <class T = LevelObject>
    T* Place(Rect r, Game::CollisionRules rule = Game::CollisionRules::Solid)
    {
        LevelObject* obj = Game::NewLevelObject(Managed::ClassOf<T>());
        obj->BoundingRect = Rect(0, 0, r.width(), r.height());
        obj->set_Position(Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f));
        obj->CollisionRules = rule;
        obj->IsSolidObject = true;
        obj->Enabled = true;
        level->ListAllObjects->Add(obj);
        return static_cast<T*>(obj);
    }

    // A 32 x 32 critter standing on a floor whose top is y = 400.
    Critter* Standing(float x = 200.0f)
    {
        Critter* critter = Critter::New(Rect(0, 0, 32, 32), 30);
        // The position is the centre: 384 plus half the height of 32 puts the feet at exactly 400,
        // level with the floor. The floor isn't made here; a test that needs one places it first.
        critter->set_Position(Vector2(x, 384));
        // Read before the critter is added, so ids grow with the list: with one floor in the level
        // the first critter gets 101 and the next 102.
        critter->UniqueID = 100 + level->ListAllObjects->Count();
        level->ListAllObjects->Add(critter);
        return critter;
    }

    Game::Level* level = nullptr;
    Game::PlayerStoredInfo* info = nullptr;
    DeathListener* listener = nullptr;
    Game::DeathEventHandler* handler = nullptr;
};

// Gathers the names into a set, so several emitters with the same name count once and a lookup
// gives 0 or 1.
std::set<std::string> EmitterNames()
{
    std::set<std::string> names;
    Managed::List<Game::ParticleEmitter*>* list = MKMain::ParticleManager->ParticleEmitterList;
    for (int32_t k = 0; k < list->Count(); ++k)
    {
        names.insert(Managed::ToUtf8((*list)[k]->aName));
    }
    return names;
}

TEST_F(Critters, PutDownGentlyIsDazedThrownIsNot)
{
    Place(Rect(0, 400, 1280, 40));
    for (bool thrown : {false, true})
    {
        SCOPED_TRACE(thrown ? "thrown" : "put down");
        // A new critter for each pass. The one from the pass before remains in the level but is no
        // longer updated.
        Critter* critter = Standing();
        (*MKIngame::lvlDragObject)[0] = critter;
        critter->IsBeingDragged = true;
        Run({critter}, 0.02, 2);
        EXPECT_EQ(critter->CurrentAnimation(), critter->AnimationAt(Critter::Held));
        (*MKIngame::lvlDragObject)[0] = nullptr;
        // Letting go consists of emptying the drag slot and setting the speed before the next
        // update. That speed is what separates the two passes: 200 for a throw, 0 for a critter
        // put down.
        critter->Velocity = Vector2(thrown ? 200.0f : 0.0f, 0.0f);
        Run({critter}, 0.02, 1);
        // The timer is running on the release frame in both passes. Thrown and put down differ
        // from the frame after, which is why one more frame is run before the branch.
        EXPECT_GT(critter->blinkTimer, 0.0f);
        Run({critter}, 0.02, 1);
        if (thrown)
        {
            EXPECT_EQ(critter->blinkTimer, 0.0f) << "no daze from the next frame on";
            continue;
        }
        const bool dazed = critter->CurrentAnimation() == critter->AnimationAt(Critter::DazedA) ||
                           critter->CurrentAnimation() == critter->AnimationAt(Critter::DazedB);
        EXPECT_TRUE(dazed);
        // Held still for the four seconds, then walking.
        for (int32_t frame = 0; frame < 190; ++frame)
        {
            // Checked on every frame, since a short step within the daze wouldn't show in a single
            // check at the end.
            Run({critter}, 0.02, 1);
            ASSERT_EQ(critter->Velocity.x, 0.0f) << frame;
        }
        // The two frames after the release and the 190 above make 3.84 s, still within the daze.
        // Fifteen more reach 4.14 s, past its end.
        Run({critter}, 0.02, 15);
        // The direction of the walk isn't fixed, so the size of the speed is compared.
        EXPECT_EQ(std::fabs(critter->Velocity.x), Critter::kWalkSpeed);
    }
}

TEST_F(Critters, FastLandingsSkidThenWalk)
{
    Place(Rect(0, 400, 1280, 40));
    Critter* critter = Standing(100.0f);
    critter->Velocity = Vector2(600, 0);
    std::vector<float> speeds;
    for (int32_t frame = 0; frame < 12; ++frame)
    {
        Run({critter}, 0.02, 1);
        // Recorded after the update, so index 0 is the speed at the end of the first frame.
        speeds.push_back(critter->Velocity.x);
    }
    // Four still frames first, then 1600 per second squared (32 a frame) down to below 512.
    EXPECT_FLOAT_EQ(speeds[3], 600.0f - 32.0f);
    EXPECT_TRUE(critter->IsSkidding || speeds[11] == 64.0f);
    EXPECT_FLOAT_EQ(speeds[4], 600.0f - 64.0f);
    EXPECT_FLOAT_EQ(speeds[5], 600.0f - 96.0f);
    // Frame 5 ended at 504, already under 512, yet that value is still recorded. The change to
    // walking speed shows one frame later, in a single drop from 504 to 64.
    EXPECT_FLOAT_EQ(speeds[6], 64.0f) << "below 512: walks";
    EXPECT_FALSE(critter->IsSkidding);
}

TEST_F(Critters, GroundSkinsAndLongFrames)
{
    // On a prison the critter is grounded only once captured.
    Place(Rect(0, 400, 1280, 40), Game::CollisionRules::Prison);
    for (bool captured : {false, true})
    {
        Critter* critter = Standing();
        // Without gravity the critter stays touching the prison's top whether or not it is held
        // there, so the two passes differ in Captured alone.
        critter->Gravity = 0.0f;
        critter->Captured = captured;
        Run({critter}, 0.02, 1);
        EXPECT_EQ(critter->isGrounded, captured);
    }

    // A random skin is picked on the first frame and kept.
    Critter* skinned = Standing();
    // Outside the range of 30 to 32 checked below, so the test can pass only if the first frame
    // really wrote a skin.
    skinned->TextureID = 5;
    Run({skinned}, 0.02, 1);
    const int32_t skin = skinned->TextureID;
    EXPECT_GE(skin, 30);
    EXPECT_LE(skin, 32);
    Run({skinned}, 0.02, 10);
    EXPECT_EQ(skinned->TextureID, skin);

    // A frame over 0.25 s does nothing, the physics included; nor does an unfocused window.
    Critter* faller = Standing();
    // Well above the floor, with nothing under it nearby, so any physics step that ran would
    // change y.
    faller->set_Position(Vector2(600, 100));
    Run({faller}, 0.3, 1);
    EXPECT_EQ(faller->get_Position().y, 100.0f);
    // An empty list shows that the frame was left before the physics recorded a position, not
    // merely that the critter failed to move.
    EXPECT_EQ(faller->yCoordList->Count(), 0);
    MKMain::isFocused = false;
    Run({faller}, 0.02, 1);
    EXPECT_EQ(faller->get_Position().y, 100.0f);
}

TEST_F(Critters, BurningChargesThenFadesAndShocksHangThenFall)
{
    Place(Rect(0, 400, 1280, 40));
    Critter* burning = Standing();
    Run({burning}, 0.02, 1);
    burning->Kill(DeathType::Burned, nullptr);
    EXPECT_EQ(burning->Velocity.y, -640.0f) << "hops off the ground";
    EXPECT_EQ(burning->TextureID, 35);
    // 79 frames of 0.05 s are 3.95 s, just short of the four seconds of burning; the two frames
    // further down bring it to 4.05 s. The checks sit close on either side of the change, so a
    // different burning time fails one of them.
    Run({burning}, 0.05, 79);
    EXPECT_TRUE(burning->IsOnFire);
    EXPECT_NE(burning->Fire, nullptr);
    Run({burning}, 0.05, 2);
    EXPECT_EQ(burning->TextureID, 36);
    EXPECT_FLOAT_EQ(burning->Bounce, 0.25f);
    EXPECT_FALSE(burning->IsOnFire);
    // TimeFaded at zero or above is taken as the sign that the fade clock has started.
    EXPECT_GE(burning->TimeFaded, 0.0f);
    // Four seconds on the fade clock, then CritterFadeTime of fading, then removal.
    Run({burning}, 0.05, 80);
    EXPECT_FALSE(burning->ScheduleRemoval);
    // Counted from the kill, the body is still kept at 8.05 s, is below 0.6 alpha at 9.3 s and is
    // due for removal by 10.8 s.
    Run({burning}, 0.05, 25);
    EXPECT_LT(burning->Alpha, 0.6f);
    Run({burning}, 0.05, 30);
    EXPECT_TRUE(burning->ScheduleRemoval);
    EXPECT_TRUE(burning->Fire->ScheduleRemoval) << "the flame goes with the body";

    Critter* shocked = Standing(600);
    shocked->set_Position(Vector2(600, 200));
    shocked->Kill(DeathType::Zapped, nullptr);
    // 47 frames are 2.35 s and the next two make 2.45 s, so the end of the hang is pinned between
    // those times.
    Run({shocked}, 0.05, 47);
    EXPECT_EQ(shocked->get_Position().y, 200.0f) << "hangs";
    EXPECT_EQ(shocked->TextureID, 37);
    Run({shocked}, 0.05, 2);
    EXPECT_EQ(shocked->TextureID, 30);
    EXPECT_EQ(shocked->Gravity, 900.0f);
    EXPECT_EQ(shocked->CurrentAnimation(), shocked->AnimationAt(Critter::Charred));
    // Gravity is back by now, but a fall needs frames to show in the position, so two more run
    // before y is compared.
    Run({shocked}, 0.05, 2);
    EXPECT_GT(shocked->get_Position().y, 200.0f) << "then falls";
}

TEST_F(Critters, AFlickedCritterHeadingForSpikesIsToldAheadOfTime)
{
    // The spikes are centred at x = 464, straight below the critter. Its feet start at 316 and the
    // spikes' top is at 500, a drop of 184.
    auto* spikes = Place<Game::Spikes>(Rect(400, 500, 128, 32), Game::CollisionRules::Spikes);
    (void)spikes;
    Critter* critter = Critter::New(Rect(0, 0, 32, 32), 30);
    critter->set_Position(Vector2(464, 300));
    level->ListAllObjects->Add(critter);
    // Taken before the prediction. The same count afterwards shows that the copy left nothing
    // behind in the level.
    const int32_t objects = level->TotalObjects;
    Run({critter}, 1.0 / 60.0, 1);
    EXPECT_EQ(critter->CountdownToDeath, Critter::kNoCountdown) << "no flick, no prediction";

    // The delegate is invoked directly, without a drag. It marks the critter as the last one
    // flicked but gives it no speed, so both the copy and the critter drop straight down.
    MKIngame::FlickHandler->Invoke(critter, 0);
    EXPECT_EQ(Critter::CritterLastFlicked, critter);
    Run({critter}, 1.0 / 60.0, 1);
    // The copy falls some 180 units to the spikes, a little over half a second ahead.
    EXPECT_GT(critter->CountdownToDeath, 0.5f);
    EXPECT_LT(critter->CountdownToDeath, 0.65f);
    // This one call comes from the copy, as the next check on LastCritter shows. A copy's death
    // raises the event but must leave the kill counts and testTimer alone.
    EXPECT_EQ(listener->Calls, 1);
    EXPECT_NE(listener->LastCritter, critter);
    EXPECT_EQ(listener->LastType, DeathType::Impaled);
    EXPECT_FALSE(critter->Dead);
    EXPECT_EQ(critter->DecoyCritter, nullptr);
    EXPECT_EQ(level->TotalObjects, objects);
    EXPECT_EQ(level->testTimer, -1.0f);
    EXPECT_EQ(MKIngame::TotalDeadCritters, 0);
    EXPECT_EQ(info->Ac_TotalKills, 0);
    const float countdown = critter->CountdownToDeath;
    Run({critter}, 1.0 / 60.0, 1);
    EXPECT_NEAR(critter->CountdownToDeath, countdown - 1.0f / 60.0f, 1e-4f);
    EXPECT_EQ(listener->Calls, 1) << "no new prediction while the countdown runs";
    // The critter itself dies when the copy did, counted from the frame of the prediction.
    int32_t frames = 1;
    // The count starts at 1 because one frame has already run since the countdown was read. The
    // limit of 120 frames, two seconds, ends the loop if the critter never dies.
    while (!critter->Dead && frames < 120)
    {
        Run({critter}, 1.0 / 60.0, 1);
        ++frames;
    }
    EXPECT_TRUE(critter->Dead);
    // With a countdown of 0.6 s, death is expected at 0.6 plus one frame, which is frame 37. The
    // tolerance of one and a half frames accepts 36 to 38.
    EXPECT_NEAR(float(frames) / 60.0f, countdown + 1.0f / 60.0f, 1.5f / 60.0f);
    EXPECT_EQ(listener->Calls, 2);

    // Frames without time run no copy; tiny frames run at most 288 copy frames, too few to reach.
    Critter* other = Critter::New(Rect(0, 0, 32, 32), 30);
    other->set_Position(Vector2(464, 300));
    MKIngame::FlickHandler->Invoke(other, 0);
    // GT is set to zero together with the zero-length tick and restored straight after, because
    // the next run needs time to pass again.
    MKMain::GT = 0.0f;
    Run({other}, 0.0, 1);
    MKMain::GT = 1.0f;
    EXPECT_EQ(listener->Calls, 2);
    // 288 copy frames of 0.001 s cover 0.288 s, while the same drop took more than half a second
    // above. The copy never reaches the spikes, so no death is reported and no countdown is set.
    Run({other}, 0.001, 1);
    EXPECT_EQ(listener->Calls, 2);
    EXPECT_EQ(other->CountdownToDeath, Critter::kNoCountdown);
}

TEST_F(Critters, EachKindOfDeathHasItsEffects)
{
    struct Case
    {
        DeathType type;
        bool dead;
        // Index of the one flag in Ac_KillTypes that this death sets. With -1 no index matches, so
        // all six must stay false.
        int32_t flag;
        float rumble;
        // Names that must be present. Further emitters don't fail the case.
        std::vector<std::string> effects;
        int32_t decals;
        // True for deaths that leave no body to fade: TimeFaded is moved straight to the end of
        // the fade.
        bool gone;
    };

    const Case cases[] = {
        {DeathType::Impaled, true, 1, 0.2f, {"DeathSpikes"}, 2, false},
        {DeathType::Shredded, true, -1, 0.5f, {"DeathShreddingBones", "DeathShreddingBlood"}, 0, true},
        {DeathType::Exploded, true, 3, -1.0f, {"DeathExploded", "DeathExplodeyGibs"}, 0, false},
        {DeathType::Chopped, true, 2, 0.5f, {"DeathBloodRadial", "DeathChoppedLeft", "DeathChoppedRight"}, 0, true},
        {DeathType::Drowned, false, -1, -1.0f, {}, 0, false},
        {DeathType::Burned, true, 4, 0.25f, {}, 0, false},
        {DeathType::Zapped, true, 5, 1.5f, {"CritterShockOverlay", "CritterShockSparks"}, 0, false},
        {DeathType::Fell, false, -1, -1.0f, {}, 0, false},
    };
    auto* spikes = Place<Game::Spikes>(Rect(100, 500, 64, 32), Game::CollisionRules::Spikes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.type));
        // Emitters, decals, rumble and flags are put back for each case, so that what is found
        // afterwards comes from this death. The kill total and the listener's count are left to
        // add up for the two checks after the loop.
        MKMain::ParticleManager->Activate(level);
        Game::DecalManager::get_Decals()->Clear();
        Game::DecalManager::TotalDecals = 0;
        Game::Rumble::TimerThreshold = -1.0f;
        for (int32_t k = 0; k < 6; ++k)
        {
            (*info->Ac_KillTypes)[k] = false;
        }
        Critter* critter = Standing();
        // The speed is 5 x 10 by the 3-4-5 triangle: 30 and 40 give a length of 50, the downward
        // speed expected of the impaled critter below.
        critter->Velocity = Vector2(30, 40);
        // No frame is run after this, so the checks see what Kill does at once. The spikes are
        // passed for every type, though the position checks below use them for the impaled one
        // alone.
        critter->Kill(c.type, spikes);
        EXPECT_EQ(critter->Dead, c.dead);
        for (int32_t k = 0; k < 6; ++k)
        {
            EXPECT_EQ((*info->Ac_KillTypes)[k], k == c.flag) << k;
        }
        EXPECT_FLOAT_EQ(Game::Rumble::TimerThreshold, c.rumble);
        const std::set<std::string> names = EmitterNames();
        for (const std::string& effect : c.effects)
        {
            EXPECT_EQ(names.count(effect), 1u) << effect;
        }
        EXPECT_EQ(Game::DecalManager::TotalDecals, c.decals);
        if (c.gone)
        {
            EXPECT_FLOAT_EQ(critter->TimeFaded, MKIngame::CritterFadeTime + critter->TimeBeginFading);
        }
        if (c.type == DeathType::Impaled)
        {
            // The decals lie at the spikes' centre and one height of 32 lower, at y = 516 and y =
            // 548. The order in the list matters to these two checks.
            EXPECT_EQ((*Game::DecalManager::Decals)[0]->Position.y, spikes->get_Position().y);
            EXPECT_EQ((*Game::DecalManager::Decals)[1]->Position.y, spikes->get_Position().y + 32.0f);
            EXPECT_FLOAT_EQ(critter->Velocity.y, 50.0f) << "a slide at its former speed";
            EXPECT_EQ(critter->Velocity.x, 0.0f);
            EXPECT_EQ(critter->Bounce, 0.0f);
        }
        if (c.type == DeathType::Zapped)
        {
            EXPECT_EQ(critter->Gravity, 0.0f);
            EXPECT_EQ(critter->TextureID, 37);
        }
    }
    // Drowning is among the seven even though it leaves Dead false, so the count can't be derived
    // from Dead.
    EXPECT_EQ(info->Ac_TotalKills, 7) << "every death but the fall counts in Kill";
    EXPECT_EQ(listener->Calls, 8);
}

TEST_F(Critters, KillsCountOnceAndOnlyInPlay)
{
    struct Case
    {
        const char* what;
        Game::GameState state;
        int32_t menu;
        bool decoy;
        int32_t kills;
    };

    const Case cases[] = {
        {"campaign play", Game::GameState::Ingame, 0, false, 1},
        {"the editor's preview", Game::GameState::Preview, 0, false, 0},
        {"a custom level", Game::GameState::Ingame, 2, false, 0},
        {"a decoy copy", Game::GameState::Ingame, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::GameState = c.state;
        Game::MKMainMenu::menuLastActive = c.menu;
        info->Ac_TotalKills = 0;
        MKIngame::TotalDeadCritters = 0;
        level->testTimer = -1.0f;
        Critter* critter = Critter::New(Rect(0, 0, 32, 32), 30, c.decoy);
        // The listener adds up over the cases, so the count before this one is kept and compared
        // with a rise of one.
        const int32_t events = listener->Calls;
        critter->Kill(DeathType::Exploded, nullptr);
        // A different type from the first, so a second Kill that got through would show in the
        // event count and, in campaign play, in the total.
        critter->Kill(DeathType::Impaled, nullptr);
        EXPECT_EQ(info->Ac_TotalKills, c.kills);
        EXPECT_EQ(listener->Calls, events + 1) << "a second Kill raises nothing";
        // The level's own count and testTimer move in the preview and in a custom level too; there
        // only the player's statistics are held back. A decoy leaves all of them untouched.
        EXPECT_EQ(MKIngame::TotalDeadCritters, c.decoy ? 0 : 1);
        EXPECT_EQ(level->testTimer, c.decoy ? -1.0f : 0.0f);
    }

    // A fall counts itself, with its own flag, and does not kill.
    MKMain::GameState = Game::GameState::Ingame;
    Game::MKMainMenu::menuLastActive = 0;
    info->Ac_TotalKills = 0;
    Critter* faller = Critter::New(Rect(0, 0, 32, 32), 30);
    faller->NotifyOfFall();
    EXPECT_EQ(info->Ac_TotalKills, 1);
    // The earlier kills in this test were explosions, which set flag 3, so flag 0 comes from the
    // fall.
    EXPECT_TRUE((*info->Ac_KillTypes)[0]);
    EXPECT_FALSE(faller->Dead);
    EXPECT_EQ(listener->LastType, DeathType::Fell);

    // In a two-player level a lost critter scores for the other player, once.
    level->RulesetType = Game::RulesetType::Multiplayer;
    auto* rules = Game::Ruleset::New();
    level->Ruleset = rules;
    Critter* second = Critter::New(Rect(0, 0, 32, 32), 30);
    // The critter belongs to player 2, so its loss is a point for player 1. The second Kill below
    // must not add another.
    second->Player_MP = 2;
    second->Kill(DeathType::Impaled, nullptr);
    second->Kill(DeathType::Impaled, nullptr);
    EXPECT_EQ(rules->get_Tracker_P1Saves(), 1);
    // The text is kept beside the number and must follow it.
    EXPECT_EQ(Managed::ToUtf8(rules->Tracker_strP1Saves), "1");
    EXPECT_EQ(rules->get_Tracker_P2Saves(), 0);
}

// The milestones shown come at steps of 25 below 500. A count that is itself a mark points on to
// the next one: 100 gives stat 1 and max 250, not 100 again. At 500 no mark is left, so nothing is
// shown although it is a step of 25; zero shows nothing either.
TEST_F(Critters, KillMilestonesLeadToTheNextMark)
{
    struct Case
    {
        int32_t kills;
        bool shown;
        int32_t stat;
        int32_t max;
    };

    const Case cases[] = {
        {24, false, 0, 0},   {25, true, 0, 100},  {50, true, 0, 100},  {75, true, 0, 100},
        {100, true, 1, 250}, {225, true, 1, 250}, {250, true, 2, 500}, {475, true, 2, 500},
        {490, false, 0, 0},  {500, false, 0, 0},  {525, false, 0, 0},  {0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Start at -1, a value no case expects, so a milestone that is shown without filling them
        // in fails. When none is shown their contents aren't checked.
        int32_t stat = -1;
        int32_t max = -1;
        EXPECT_EQ(Critter::KillMilestone(c.kills, stat, max), c.shown) << c.kills;
        if (c.shown)
        {
            EXPECT_EQ(stat, c.stat) << c.kills;
            EXPECT_EQ(max, c.max) << c.kills;
        }
    }
}
} // namespace

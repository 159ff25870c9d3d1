// Two-player play on a clock the test steps: ammunition and its creator, power-up spawners and slots,
// the weapons a slot fires, the laser and gravity beams, and the match rules with their bullseyes.
#include "Game/SpriteBatch/Particles/Splash.h"
#include "Game/SpriteBatch/Shell/Menus/MKMultiplayerMenu.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LaserBeam.h"
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"
#include "Game/SpriteBatch/Simulation/Powerups.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "ParticleTestFixture.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <numbers>
#include <set>
#include <string>

namespace
{
using namespace ParticleTesting;
using Game::Ammo;
using Game::AmmoCreator;
using Game::Bullseye;
using Game::Critter;
using Game::PhysObject;
using Game::Powerup;
using Game::PowerupChild;
using Game::PowerupType;
using Game::puLaserBeam;
using Game::puLaserBeamChild;
using Game::puShockwave;
using Game::Ruleset;
using Game::RulesetType;

// A 64th of a second is exact in binary, so frame times add up without rounding and 64 frames make
// exactly one second.
constexpr double kFrame = 1.0 / 64.0;
constexpr float kPi = std::numbers::pi_v<float>;

// Runs one of the base's operations through the object's own slot, as the session does.
void CallSlot(LevelObject* obj, const char* name, Game::Level* level)
{
    // The base's method is matched by name and parameter count, so a null level picks the form
    // without parameters, as for Destroy, and a level picks the one-parameter form, as for Update.
    for (const Managed::Method* method : Managed::ClassOf<LevelObject>()->methods)
    {
        if (method->name == name && method->GetParamCount() == (level != nullptr ? 1 : 0))
        {
            void* const args[] = {level};
            Managed::Object* exception = nullptr;
            // The match is the base's method. GetVirtualMethod turns it into the override of the
            // object's real class, so a test can pass any LevelObject. An exception comes back
            // through the pointer and is reported as a test failure.
            Managed::Invoke(Managed::GetVirtualMethod(obj, method), obj, args, level != nullptr ? 1 : 0, &exception);
            EXPECT_EQ(exception, nullptr);
            return;
        }
    }
    // Without this a misspelt or renamed operation would do nothing, and tests that expect no
    // change would still pass.
    ADD_FAILURE() << "no slot " << name;
}

// Objects scheduled for removal still count here until RemoveFinishedObjects takes them out of the
// list.
int32_t CountKind(Game::Level* level, LevelObjectKind kind)
{
    int32_t count = 0;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        count += (*level->ListAllObjects)[k]->Kind == kind ? 1 : 0;
    }
    return count;
}

float Length(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The fixture offers two ways to pass time. Step moves the clock, updates the whole list and
// removes finished objects. Calling Frame and then Update on chosen objects leaves scheduled ones
// in place, so a test can still inspect them.
class TwoPlayer : public Particles
{
protected:
    void SetUp() override
    {
        Particles::SetUp();
        Frame(0.02);
        Game::GameEvents::Reset();
        savedAudio = MKMain::Audio;
        // The real audio manager is kept aside and put back in TearDown, so these tests run
        // without one.
        MKMain::Audio = nullptr;
        savedSheets = MKMain::texDebug;
        MKMain::texDebug = reinterpret_cast<Managed::ArrayOf<Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<Texture2D>(), kSheetCount));
        // One shared sheet fills all 64 entries, so an index from 0 to 63 finds a texture without
        // any content being loaded.
        Texture2D* sheet = NewTexture(1024, 512);
        for (int32_t i = 0; i < kSheetCount; ++i)
        {
            (*MKMain::texDebug)[i] = sheet;
        }
        ResetTwoPlayerStatics();
        // A handler left by an earlier test would hide whether a piece installs its own, which the
        // first ammunition test checks.
        MKIngame::FlickHandler = nullptr;
        level->RulesetType = RulesetType::Multiplayer;
        Game::MKHUD::get_MessageList()->Clear();
    }

    void TearDown() override
    {
        Game::GameEvents::Reset();
        MKIngame::FlickHandler = nullptr;
        MKMain::Audio = savedAudio;
        MKMain::texDebug = savedSheets;
        Game::MKMultiplayerMenu::msgPlayer1Name = nullptr;
        Game::MKMultiplayerMenu::msgPlayer2Name = nullptr;
        Game::MKMultiplayerMenu::bTimerNotScore = false;
        Game::MKMultiplayerMenu::ScoreSelection = 0;
        Game::MKMultiplayerMenu::TimerSelection = 0;
        ResetTwoPlayerStatics();
        // The preview test changes the game state, so it is set back to Ingame here for whatever
        // runs next.
        MKMain::GameState = Game::GameState::Ingame;
        Particles::TearDown();
    }

    // This runs from both SetUp and TearDown, so a test starts with empty slots and no aim, and
    // leaves nothing behind for other fixtures that share these statics.
    static void ResetTwoPlayerStatics()
    {
        Ruleset::ResetStatics();
        Powerup::ResetStatics();
        puShockwave::ShockwaveActive = false;
        for (int32_t p = 0; p < 2; ++p)
        {
            MKIngame::PowerupSlot1[p] = PowerupType::None;
            MKIngame::PowerupSlot2[p] = PowerupType::None;
            MKIngame::fArrowScale[p] = 0.0f;
        }
        MKIngame::AtDOL = false;
        MKIngame::TargetPlayer = nullptr;
    }

    // The new object goes to the end of the level's list without being updated. Several tests
    // depend on that order when they read the last entry to find what was just made.
    template <class T>
    T* Make(Vector2 at, Vector2 size = Vector2(64, 64))
    {
        T* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        obj->BoundingRect = Rect(0, 0, size.x, size.y);
        obj->set_Position(at);
        level->ListAllObjects->Add(obj);
        return obj;
    }

    // Gravity is switched off so that the critter stays at the position that the distance in the
    // test is worked out from.
    Critter* CritterAt(Vector2 at, Vector2 size = Vector2(16, 16))
    {
        Critter* critter = Critter::New(Rect(0, 0, size.x, size.y), 30);
        critter->set_Position(at);
        critter->Gravity = 0.0f;
        level->ListAllObjects->Add(critter);
        return critter;
    }

    PhysObject* BodyAt(Vector2 at)
    {
        PhysObject* body = Make<PhysObject>(at, Vector2(16, 16));
        body->Gravity = 0.0f;
        return body;
    }

    // A two-player rule set made as activation makes it, stored in the level.
    Ruleset* Rules()
    {
        // The new rule set picks up the saved choices, the menu's selections, the game state and
        // the spawners already in the list. A test has to set all of these up before calling
        // Rules.
        Ruleset* rules = Ruleset::New(RulesetType::Multiplayer);
        level->Ruleset = rules;
        return rules;
    }

    // One frame: the clock, then every object's own Update, then the removal pass.
    void Step(int32_t frames = 1)
    {
        for (int32_t f = 0; f < frames; ++f)
        {
            Frame(kFrame);
            // The list is copied because an Update may add to it, as when a creator makes a piece.
            // Such a newcomer gets its first Update in the next frame.
            std::vector<LevelObject*> objects;
            for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
            {
                objects.push_back((*level->ListAllObjects)[k]);
            }
            for (LevelObject* obj : objects)
            {
                CallSlot(obj, "Update", level);
            }
            MKIngame::RemoveFinishedObjects(level);
        }
    }

    // The first entry chooses the respawn time and later ones choose weights per kind of power-up;
    // the fifth is for bombs and the eighth for water balloons. The array is as long as the given
    // list, which lets a test pass one that is too short.
    static Game::PlayerStoredInfo* Choices(std::vector<int32_t> values)
    {
        Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
        info->MP_Powerups = reinterpret_cast<Managed::ArrayOf<int32_t>*>(
            Managed::NewArray(Managed::GetCorlib().int32, int32_t(values.size())));
        for (size_t i = 0; i < values.size(); ++i)
        {
            (*info->MP_Powerups)[int32_t(i)] = values[i];
        }
        return info;
    }

    static constexpr int32_t kSheetCount = 64;

    Game::AudioManager* savedAudio = nullptr;
    Managed::ArrayOf<Texture2D*>* savedSheets = nullptr;
};

// Ammunition

TEST_F(TwoPlayer, AmmunitionExpiresOnlyAfterAFlick)
{
    auto* piece = Make<Ammo>(Vector2(300, 300));
    piece->Gravity = 0.0f;
    // Five seconds is well past the three-second life that starts with a flick, so the piece
    // survives because it was not flicked and not because time was short.
    Step(64 * 5);
    EXPECT_FALSE(piece->ScheduleRemoval) << "a piece never flicked never expires";
    ASSERT_NE(MKIngame::FlickHandler, nullptr);

    // The fixture cleared this handler, so it was installed by the piece itself. The call stands
    // in for player 1 flicking the piece.
    MKIngame::FlickHandler->Invoke(piece, 1);
    EXPECT_FLOAT_EQ(piece->Bounce, 0.5f);
    EXPECT_EQ(piece->PlayerLastFlicked, 1);
    // This runs 184 frames, or 2.875 seconds. The 16 after it bring the total to 200 frames, or
    // 3.125 seconds, so the two checks lie on either side of the three-second limit.
    Step(64 * 3 - 8);
    EXPECT_FALSE(piece->ScheduleRemoval);
    Step(16);
    EXPECT_EQ(CountKind(level, LevelObjectKind::Ammo), 0) << "three game seconds after the flick it is gone";
}

TEST_F(TwoPlayer, AFlickedPieceBreaksABullseyeOnceForItsCreatorsPlayer)
{
    Ruleset* rules = Rules();
    auto* exit1 = Make<Game::Elevator>(Vector2(100, 600));
    auto* exit2 = Make<Game::Elevator>(Vector2(1100, 600));
    level->Elevator1 = exit1;
    level->Elevator2 = exit2;
    auto* creator = Make<AmmoCreator>(Vector2(600, 100));
    // On creators and bullseyes, Enabled tells the players apart in this mode. This creator
    // belongs to player 2, while the bullseye below is left as player 1's.
    creator->Enabled = true;
    auto* bullseye = Make<Bullseye>(Vector2(600, 300));
    // Both objects are 64 pixels wide and stand 50 apart, so they overlap from the start and one
    // Update is enough for the hit.
    auto* piece = Make<Ammo>(Vector2(600 + 50, 300));
    piece->Parent = creator;
    piece->Gravity = 0.0f;

    // Update is called directly instead of through Step, so no removal pass runs and both the
    // piece and the broken bullseye can still be examined.
    piece->Update(level);
    ASSERT_EQ(CountKind(level, LevelObjectKind::Critter), 1);
    Critter* released = nullptr;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        if ((*level->ListAllObjects)[k]->Kind == LevelObjectKind::Critter)
        {
            released = static_cast<Critter*>((*level->ListAllObjects)[k]);
        }
    }
    EXPECT_EQ(released->Player_MP, 2);
    EXPECT_EQ(released->get_Position(), bullseye->get_Position());
    EXPECT_FLOAT_EQ(released->Velocity.x, 8.0f) << "player 2's elevator is to the right";
    EXPECT_TRUE(piece->ScheduleRemoval);
    EXPECT_TRUE(bullseye->ScheduleRemoval);
    ASSERT_EQ(rules->P2TargetsContainer->Count(), 1) << "player 1's bullseye joins player 2";
    EXPECT_EQ((*rules->P2TargetsContainer)[0], bullseye);

    // The broken bullseye is still in the list at this point, which makes it possible to hit it
    // again. The second piece must neither release another critter nor hand the bullseye over
    // twice.
    auto* second = Make<Ammo>(Vector2(600 - 40, 300));
    second->Gravity = 0.0f;
    second->Parent = creator;
    second->Update(level);
    EXPECT_EQ(CountKind(level, LevelObjectKind::Critter), 1) << "a broken bullseye breaks once";
    EXPECT_EQ(rules->P2TargetsContainer->Count(), 1);

    // The removal pass drops the bullseye and both pieces from the list. Taking out a piece
    // reaches back through its Parent, which is why the creator has a fresh child without having
    // been updated itself.
    MKIngame::RemoveFinishedObjects(level);
    EXPECT_EQ(CountKind(level, LevelObjectKind::Bullseye), 0) << "it leaves in that frame's removal pass";
    EXPECT_EQ(creator->Child->Kind, LevelObjectKind::Ammo) << "a removed piece makes its creator spawn a new one";
}

TEST_F(TwoPlayer, AReleasedCritterWalksTowardItsElevatorOrStandsLevelWithIt)
{
    struct Case
    {
        const char* what;
        float elevatorX;
        float velocity;
    };

    // The bullseye stands at x 600, so elevators at 100, 600 and 900 lie to its left, level with
    // it and to its right. The sign of the expected speed follows that, with 0 for equal
    // positions.
    const Case cases[] = {{"elevator to the left", 100, -8}, {"level with it", 600, 0}, {"to the right", 900, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level->ListAllObjects->Clear();
        Rules();
        // Only the first elevator is set, because the creator below is not marked Enabled and so
        // releases its critter for player 1.
        level->Elevator1 = Make<Game::Elevator>(Vector2(c.elevatorX, 600));
        auto* creator = Make<AmmoCreator>(Vector2(600, 100));
        Make<Bullseye>(Vector2(600, 300));
        auto* piece = Make<Ammo>(Vector2(600, 330));
        piece->Gravity = 0.0f;
        piece->Parent = creator;
        piece->Update(level);
        // The release adds the critter after everything the test made, so it is the last entry in
        // the list.
        const Critter* critter = static_cast<Critter*>((*level->ListAllObjects)[level->ListAllObjects->Count() - 1]);
        ASSERT_EQ(critter->Kind, LevelObjectKind::Critter);
        EXPECT_EQ(critter->Player_MP, 1);
        EXPECT_FLOAT_EQ(critter->Velocity.x, c.velocity);
    }
}

TEST_F(TwoPlayer, PiecesTakeIdsNoOtherObjectHas)
{
    // Ids 1 to 39 are taken. Both pieces are then given 7, which clashes with an object and with
    // each other, so an Update has to find an id that is free in the whole list, including one
    // that the other piece has just taken.
    for (int32_t id = 1; id < 40; ++id)
    {
        Make<LevelObject>(Vector2(float(id), 0))->UniqueID = id;
    }
    auto* a = Make<Ammo>(Vector2(300, 300));
    auto* b = Make<Ammo>(Vector2(400, 300));
    a->UniqueID = 7;
    b->UniqueID = 7;
    a->Update(level);
    b->Update(level);
    std::set<int32_t> ids;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        // Inserting into a set reports false for a value already there, so the first repeated id
        // fails the check and is named in the message.
        EXPECT_TRUE(ids.insert((*level->ListAllObjects)[k]->UniqueID).second)
            << "id " << (*level->ListAllObjects)[k]->UniqueID << " twice";
    }
}

TEST_F(TwoPlayer, ACreatorMakesItsFirstPieceOnce)
{
    auto* creator = Make<AmmoCreator>(Vector2(500, 200));
    // Two updates in a row show that the creator remembers its child: the first makes the piece
    // and the second must leave the count at one.
    creator->Update(level);
    creator->Update(level);
    EXPECT_EQ(creator->TextureID, 58);
    EXPECT_EQ(CountKind(level, LevelObjectKind::Ammo), 1);
    ASSERT_NE(creator->Child, nullptr);
    EXPECT_EQ(creator->Child->get_Position(), creator->get_Position());
}

// Power-ups

TEST_F(TwoPlayer, ASpawnerAtNinetyDegreesReleasesIconsAboveTheScreenMovingDown)
{
    // With a single kind in the list, the random pick can have only one result.
    Ruleset::PowerupOdds_AvailableTypes = {PowerupType::Laser};
    auto* spawner = Make<Powerup>(Vector2(640, 0));
    // With y growing downward, a quarter turn points down the screen. The starting point lies 64
    // pixels behind the spawner along that direction, so a spawner at (640, 0) starts its icons at
    // (640, -64).
    spawner->Rotation = kPi / 2.0f;
    spawner->Update(level);
    EXPECT_EQ(spawner->InceptionPoint, Vector2(640, -64));
    spawner->Trigger();
    ASSERT_EQ(spawner->ActivePowerups->Count(), 1);
    PowerupChild* icon = (*spawner->ActivePowerups)[0];
    EXPECT_EQ(icon->PowerupType, PowerupType::Laser);
    EXPECT_EQ(icon->rectDrawFrame, MKIngame::rectPU_Laser);
    Frame(kFrame);
    spawner->Update(level);
    EXPECT_NEAR(icon->get_Position().x, 640.0f, 1e-3f);
    // At 256 pixels a second one frame moves the icon 4 pixels, from -64 to -60. The tolerance
    // covers the rounding of the quarter turn.
    EXPECT_NEAR(icon->get_Position().y, -64.0f + 256.0f * float(kFrame), 1e-3f);
}

TEST_F(TwoPlayer, AnIconLeavesOnlyAfterItHasCrossedTheScreen)
{
    Ruleset::PowerupOdds_AvailableTypes = {PowerupType::Bomb};
    // At y 2000 this spawner's icons travel along a path below the screen, while the other one's
    // cross it at y 300. Both move to the right, as neither spawner is turned.
    auto* below = Make<Powerup>(Vector2(0, 2000));
    auto* across = Make<Powerup>(Vector2(0, 300));
    for (Powerup* spawner : {below, across})
    {
        spawner->Update(level);
        spawner->Trigger();
    }
    PowerupChild* never = (*below->ActivePowerups)[0];
    PowerupChild* crossing = (*across->ActivePowerups)[0];
    // Seven seconds are 448 frames of 4 pixels, or 1792 in all. That is enough to take the
    // crossing icon from x -64 over the screen and out on the far side.
    for (int32_t f = 0; f < 64 * 7; ++f)
    {
        Frame(kFrame);
        below->Update(level);
        across->Update(level);
    }
    EXPECT_FALSE(never->HasEnteredScreen);
    EXPECT_FALSE(never->ScheduleRemoval) << "an icon that never overlapped the screen stays";
    EXPECT_TRUE(crossing->HasEnteredScreen);
    EXPECT_TRUE(crossing->ScheduleRemoval);
}

TEST_F(TwoPlayer, APickUpFillsTheFirstFreeSlotAndAThirdIsSpent)
{
    struct Case
    {
        const char* what;
        PowerupType slot1;
        PowerupType slot2;
        PowerupType wantSlot1;
        PowerupType wantSlot2;
    };

    // The four rows cover every combination of free and held slots. In the last one the slots stay
    // as they were, yet the icon and the piece are still used up.
    const Case cases[] = {
        {"both free", PowerupType::None, PowerupType::None, PowerupType::Fireball, PowerupType::None},
        {"first held", PowerupType::Bomb, PowerupType::None, PowerupType::Bomb, PowerupType::Fireball},
        {"second held only", PowerupType::None, PowerupType::Bomb, PowerupType::Fireball, PowerupType::Bomb},
        {"both held", PowerupType::Bomb, PowerupType::Laser, PowerupType::Bomb, PowerupType::Laser},
    };
    Ruleset::PowerupOdds_AvailableTypes = {PowerupType::Fireball};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        level->ListAllObjects->Clear();
        // Player 1's slots are the ones tested. Player 0's are emptied as well, so a pick-up
        // credited to the wrong player would show.
        MKIngame::PowerupSlot1[1] = c.slot1;
        MKIngame::PowerupSlot2[1] = c.slot2;
        MKIngame::PowerupSlot1[0] = PowerupType::None;
        MKIngame::PowerupSlot2[0] = PowerupType::None;
        auto* spawner = Make<Powerup>(Vector2(0, 300));
        spawner->Update(level);
        spawner->Trigger();
        PowerupChild* icon = (*spawner->ActivePowerups)[0];
        // The piece waits where the icon appears: 64 pixels behind a spawner at x 0 is x -64.
        // After one frame the icon has moved only 4 pixels and still overlaps it.
        auto* piece = Make<Ammo>(Vector2(-64, 300));
        // The player who last flicked the piece is the one whose slots get the power-up.
        piece->PlayerLastFlicked = 1;
        Frame(kFrame);
        spawner->Update(level);
        EXPECT_EQ(MKIngame::PowerupSlot1[1], c.wantSlot1);
        EXPECT_EQ(MKIngame::PowerupSlot2[1], c.wantSlot2);
        EXPECT_EQ(MKIngame::PowerupSlot1[0], PowerupType::None) << "the other player's slots stay";
        EXPECT_TRUE(icon->ScheduleRemoval);
        EXPECT_TRUE(piece->ScheduleRemoval);
        EXPECT_EQ(Game::ExplosionManager::get_Flashes()->Count(), 1);
        // The flashes are kept outside the level's list, so clearing that list doesn't touch them.
        // Without this the next case would count two.
        Game::ExplosionManager::get_Flashes()->Clear();
    }
}

TEST_F(TwoPlayer, FiringASlotMakesItsWeaponAndEmptiesTheSlot)
{
    struct Case
    {
        PowerupType type;
        LevelObjectKind made;
    };

    // Laser and gravity share one kind of object, so this table can't tell them apart; the beam
    // tests below cover how they differ.
    const Case cases[] = {
        {PowerupType::Bomb, LevelObjectKind::puBomb},
        {PowerupType::Fireball, LevelObjectKind::puFireball},
        {PowerupType::Shockwave, LevelObjectKind::puShockwave},
        {PowerupType::Oilspray, LevelObjectKind::puOilspray},
        {PowerupType::WaterBalloon, LevelObjectKind::puWaterBalloon},
        {PowerupType::Laser, LevelObjectKind::puLaserBeam},
        {PowerupType::Gravity, LevelObjectKind::puLaserBeam},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.type));
        level->ListAllObjects->Clear();
        MKIngame::PowerupSlot2[0] = c.type;
        // The first argument is the player and the second the slot, where 0 means PowerupSlot1 and
        // 1 means PowerupSlot2. This fires what was just put into player 0's second slot.
        Powerup::UsePowerup(0, 1, Vector2(300, 300), Vector2(0.5f, 0));
        EXPECT_EQ(Powerup::tempType, c.type);
        EXPECT_EQ(MKIngame::PowerupSlot2[0], PowerupType::None);
        EXPECT_EQ(CountKind(level, c.made), 1);
    }

    level->ListAllObjects->Clear();
    // Player 1's first slot was emptied by the fixture. The call must add nothing and must also
    // replace the kind left in tempType by the last case.
    Powerup::UsePowerup(1, 0, Vector2(300, 300), Vector2(1, 0));
    EXPECT_EQ(level->ListAllObjects->Count(), 0) << "an empty slot fires nothing";
    EXPECT_EQ(Powerup::tempType, PowerupType::None);
}

TEST_F(TwoPlayer, ALaserLastsFiveSecondsInTheLaserLevel)
{
    struct Case
    {
        const char* name;
        bool special;
        float maxTime;
    };

    // The longer time needs both the level's name and its special mark. The second and third rows
    // each take one of them away and fall back to two seconds.
    const Case cases[] = {{Game::SessionTexts::kNameLaser, true, 5.0f},
                          {Game::SessionTexts::kNameLaser, false, 2.0f},
                          {"Some Arena", true, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        level->ListAllObjects->Clear();
        level->Name = Managed::NewString(c.name);
        level->SpecialLevel = c.special;
        MKIngame::PowerupSlot1[0] = PowerupType::Laser;
        Powerup::UsePowerup(0, 0, Vector2(300, 300), Vector2(1, 0));
        auto* beam = static_cast<puLaserBeam*>((*level->ListAllObjects)[0]);
        ASSERT_EQ(beam->Kind, LevelObjectKind::puLaserBeam);
        EXPECT_FLOAT_EQ(beam->MaxTime, c.maxTime);
    }
}

// Weapons

TEST_F(TwoPlayer, AFireballBurnsFreeCrittersAndStopsOnASolid)
{
    Critter* free = CritterAt(Vector2(340, 300));
    // This critter is also in the fireball's path and differs from the first only in being
    // captured, so its survival comes from that flag and not from its place.
    Critter* held = CritterAt(Vector2(380, 300));
    held->Captured = true;
    Block(Rect(520, 200, 64, 200));
    // The block has to be in the level before the tree is built, so that the tree contains it.
    BuildQuadtree();
    auto* fireball = Game::puFireball::New(Vector2(300, 300), Vector2(0.5f, 0));
    fireball->Gravity = 0.0f;
    ASSERT_NE(fireball->fire, nullptr);
    // The speed is 1100 times the length of the direction, so 0.5 gives 550.
    EXPECT_FLOAT_EQ(fireball->Velocity.x, 550.0f);
    // At 550 pixels a second the fireball covers about 8.6 pixels a frame and reaches the block,
    // 220 pixels away, in about 26 frames. The limit of 64 only keeps a fireball that fails to
    // stop from looping for ever.
    for (int32_t f = 0; f < 64 && !fireball->ScheduleRemoval; ++f)
    {
        Frame(kFrame);
        fireball->Update(level);
    }
    EXPECT_TRUE(free->Dead);
    EXPECT_FALSE(held->Dead) << "a captured critter stays alive";
    EXPECT_TRUE(fireball->ScheduleRemoval) << "it stops on the block";
    EXPECT_TRUE(fireball->fire->ScheduleRemoval);
    EXPECT_LT(fireball->get_Position().x, 520.0f);
}

TEST_F(TwoPlayer, AShockwaveFlingsBodiesInItsConeOnce)
{
    PhysObject* ahead = BodyAt(Vector2(550, 300));
    // Both side bodies stand 40 pixels from the origin and differ only in angle. 0.9 radians is
    // about 51.6 degrees and 1.05 about 60.2, so the edge of the cone lies between them.
    PhysObject* inCone = BodyAt(Vector2(500 + 40 * std::cos(0.9f), 300 + 40 * std::sin(0.9f)));
    PhysObject* offCone = BodyAt(Vector2(500 + 40 * std::cos(1.05f), 300 + 40 * std::sin(1.05f)));
    auto* target = Make<Game::Target>(Vector2(560, 300), Vector2(16, 16));
    puShockwave* wave = puShockwave::New(Vector2(500, 300), Vector2(2, 0));
    // The given direction has length 2. It is reduced to length 1, so the strength of the aim
    // doesn't matter to the wave.
    EXPECT_EQ(wave->Angle, Vector2(1, 0));
    for (int32_t f = 0; f < 12; ++f)
    {
        Frame(kFrame);
        wave->Update(level);
    }
    EXPECT_TRUE(puShockwave::ShockwaveActive);
    EXPECT_GT(ahead->Velocity.x, 700.0f);
    EXPECT_NEAR(Length(ahead->Velocity), 800.0f, 0.1f);
    EXPECT_GT(Length(inCone->Velocity), 0.0f) << "51 degrees off is inside the cone";
    EXPECT_EQ(offCone->Velocity, Vector2(0, 0)) << "60 degrees off is outside it";
    EXPECT_EQ(target->Velocity, Vector2(0, 0)) << "never a target";

    // Setting the speed back to zero while the body is still in reach makes a second fling
    // visible.
    ahead->Velocity = Vector2(0, 0);
    Frame(kFrame);
    wave->Update(level);
    EXPECT_EQ(ahead->Velocity, Vector2(0, 0)) << "each body is flung once";

    // A zero direction has no length to divide by, so the wave falls back to pointing straight up.
    EXPECT_EQ(puShockwave::New(Vector2(100, 100), Vector2(0, 0))->Angle, Vector2(0, -1));
}

TEST_F(TwoPlayer, AShockwaveFadesFromOpaqueToClearOverItsFade)
{
    puShockwave* wave = puShockwave::New(Vector2(500, 300), Vector2(1, 0));
    // The fade takes up the last FadeTime of the wave's life. Before this moment the alpha has to
    // stay at full.
    const float fadeStart = wave->Lifespan - wave->FadeTime;
    float previous = 255.0f;
    while (!wave->ScheduleRemoval)
    {
        // Steps of a millisecond give many samples within the fade, so a jump in it would be
        // caught.
        Frame(1.0 / 1000.0);
        wave->Update(level);
        if (wave->CurrentLife < fadeStart)
        {
            EXPECT_FLOAT_EQ(wave->ColorAlpha, 255.0f);
            continue;
        }
        EXPECT_LE(wave->ColorAlpha, previous);
        // The fade has to keep up with a straight line from 255 to 0, less one for rounding.
        // Halfway through, the line stands at 127.5, so the alpha must be above 126.5. The check
        // before it keeps the alpha from rising again.
        EXPECT_GT(wave->ColorAlpha, 255.0f * (wave->Lifespan - wave->CurrentLife) / wave->FadeTime - 1.0f);
        previous = wave->ColorAlpha;
    }
    EXPECT_NEAR(wave->ColorAlpha, 0.0f, 1.0f);
    EXPECT_NEAR(wave->Scale, wave->MaxScale, 0.01f);
}

TEST_F(TwoPlayer, ABurstingBalloonPutsOutNearbyFiresAndWashesOilAway)
{
    // The fires lie 100, 160 and 400 pixels from the balloon at (300, 300), and the decals 50 and
    // 400. The reach being tested therefore lies somewhere between the near and the far ones.
    Game::Fire* near1 = Game::Fire::New(level, Vector2(400, 300));
    Game::Fire* near2 = Game::Fire::New(level, Vector2(300, 460));
    Game::Fire* far = Game::Fire::New(level, Vector2(700, 300));
    auto* oilNear = Game::Decal::New(Vector2(350, 300), MKIngame::texOilSpatter01, Game::DecalType::Oil);
    auto* bloodNear = Game::Decal::New(Vector2(350, 300), MKIngame::texBloodSpatter01, Game::DecalType::Blood);
    auto* oilFar = Game::Decal::New(Vector2(700, 300), MKIngame::texOilSpatter01, Game::DecalType::Oil);
    for (Game::Decal* decal : {oilNear, bloodNear, oilFar})
    {
        Game::DecalManager::get_Decals()->Add(decal);
    }
    auto* balloon = Game::puWaterBalloon::New(Vector2(300, 300), Vector2(0, 0));
    // The wall and the intangible object are handed straight to the collision handler, so the test
    // decides what the balloon touches and no movement is needed.
    LevelObject* wall = Block(Rect(280, 320, 64, 64));
    LevelObject* ghost = LevelObject::New();
    ghost->CollisionRules = CollisionRules::Intangible;

    balloon->EvaluateCollision(balloon, ghost, Vector2(0, -1));
    EXPECT_FALSE(balloon->ScheduleRemoval) << "an intangible object bursts nothing";
    balloon->EvaluateCollision(balloon, wall, Vector2(0, -1));
    EXPECT_TRUE(balloon->ScheduleRemoval);
    EXPECT_EQ(Game::ExplosionManager::get_Splashes()->Count(), 2);
    EXPECT_TRUE(near1->ScheduleRemoval);
    EXPECT_TRUE(near2->ScheduleRemoval);
    EXPECT_FALSE(far->ScheduleRemoval);
    EXPECT_TRUE(oilNear->ScheduleRemoval);
    EXPECT_FALSE(bloodNear->ScheduleRemoval) << "blood stays";
    EXPECT_FALSE(oilFar->ScheduleRemoval);

    // The balloon is still at hand after its burst, as no removal pass has run. A second contact,
    // which could happen in the same frame, must not add two more splashes.
    balloon->EvaluateCollision(balloon, wall, Vector2(0, -1));
    EXPECT_EQ(Game::ExplosionManager::get_Splashes()->Count(), 2) << "a balloon bursts once";
    const Game::Splash* splash = (*Game::ExplosionManager::get_Splashes())[0];
    EXPECT_FLOAT_EQ(splash->LifeSpan, 6.0f);
    EXPECT_FLOAT_EQ(splash->Scale, 2.0f);
}

TEST_F(TwoPlayer, AnOilSprayFollowsItsPlayersAimUntilItsEmitterEnds)
{
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    (*MKIngame::TargetPlayer)[1] = Make<Game::Target>(Vector2(400, 400), Vector2(16, 16));
    // Half an arrow gives half of 1100, hence the 550 checked below.
    MKIngame::fArrowScale[1] = 0.5f;
    Game::puOilspray* spray = Game::puOilspray::New(1);
    ASSERT_NE(spray->Emitter, nullptr);
    EXPECT_FALSE(spray->Visible);
    EXPECT_FLOAT_EQ(spray->Emitter->pVelocity, 550.0f);
    // The two players' aims now differ, and the spray has already been made. The new speed shows
    // that it reads the aim again at each Update and takes it from its own player.
    MKIngame::fArrowScale[1] = 1.0f;
    MKIngame::fArrowScale[0] = 0.0f;
    spray->Update(level);
    EXPECT_FLOAT_EQ(spray->Emitter->pVelocity, 1100.0f) << "player 1's aim, not player 0's";
    EXPECT_FALSE(spray->ScheduleRemoval);
    // The spray has no time limit in this test: marking its emitter as finished is what ends it.
    spray->Emitter->ScheduleRemoval = true;
    spray->Update(level);
    EXPECT_TRUE(spray->ScheduleRemoval);
}

// Beams

TEST_F(TwoPlayer, ABeamFiredAtRestTravelsStraightUpAt800)
{
    puLaserBeam* beam = puLaserBeam::New(Vector2(600, 600), Vector2(0, 0), false);
    ASSERT_EQ(beam->Children->Count(), 1);
    puLaserBeamChild* segment = (*beam->Children)[0];
    // With no direction to follow, the beam takes straight up at its full speed of 800 instead of
    // standing still.
    EXPECT_EQ(segment->Velocity, Vector2(0, -800));
    Step(16);
    EXPECT_NEAR(segment->get_Position().x, 600.0f, 1e-3f);
    // Sixteen frames are a quarter of a second, so the tip climbs 200 pixels, from 600 to 400.
    EXPECT_NEAR(segment->get_Position().y, 600.0f - 800.0f * 16.0f / 64.0f, 0.5f);
}

TEST_F(TwoPlayer, AWallHitBouncesOnlyWhileTheBeamHasRoom)
{
    struct Case
    {
        int32_t segments;
        int32_t after;
    };

    LevelObject* wall = Block(Rect(800, 0, 64, 720));
    // A beam holds at most nine segments. With one or eight a bounce adds another, and with nine
    // the hit only freezes the last one.
    for (const Case& c : {Case{1, 2}, Case{8, 9}, Case{9, 9}})
    {
        SCOPED_TRACE(c.segments);
        puLaserBeam* beam = puLaserBeam::New(Vector2(600, 300), Vector2(1, 0), false);
        while (beam->Children->Count() < c.segments)
        {
            // A new segment adds itself to the beam's children, and that is what brings this loop
            // to an end.
            puLaserBeamChild::New(beam, Vector2(600, 300), Vector2(1, 0));
        }
        puLaserBeamChild* last = (*beam->Children)[beam->Children->Count() - 1];
        last->EvaluateCollision(last, wall, Vector2(-1, 0));
        EXPECT_TRUE(last->Frozen);
        ASSERT_EQ(beam->Children->Count(), c.after);
        if (c.after > c.segments)
        {
            // The wall's normal points left, so a speed of (800, 0) is mirrored into (-800, 0).
            EXPECT_EQ((*beam->Children)[c.after - 1]->Velocity, Vector2(-800, 0)) << "the new segment is reflected";
        }
    }
}

TEST_F(TwoPlayer, AfterABounceTheBeamStays256Long)
{
    Block(Rect(800, 0, 64, 720));
    BuildQuadtree();
    puLaserBeam* beam = puLaserBeam::New(Vector2(400, 300), Vector2(1, 0), false);
    puLaserBeamChild* first = (*beam->Children)[0];
    bool bounced = false;
    // The tip moves 12.5 pixels a frame and needs about 32 frames for the 400 pixels to the wall.
    // The other 32 carry the reflected segment about 400 pixels, more than the 256 allowed, so the
    // first segment has time to be eaten up.
    for (int32_t f = 0; f < 64; ++f)
    {
        Step();
        if (beam->Children->Count() >= 2)
        {
            bounced = true;
            float total = 0.0f;
            for (int32_t k = 0; k < beam->Children->Count(); ++k)
            {
                total += Length((*beam->Children)[k]->get_Position() - (*beam->Children)[k]->BackPoint);
            }
            // The length may exceed 256 by one frame's travel, 800 / 64 = 12.5 pixels, because the
            // tip advances before the tail is pulled in. The last half pixel is for rounding.
            EXPECT_LE(total, 256.0f + 800.0f / 64.0f + 0.5f);
        }
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(first->Frozen);
    EXPECT_EQ(beam->Children->Count(), 1) << "the eaten first segment is gone";
    EXPECT_NE((*beam->Children)[0], first);
}

TEST_F(TwoPlayer, TheHitTestSkipsTheLast32PixelsOfASegment)
{
    puLaserBeam* beam = puLaserBeam::New(Vector2(300, 300), Vector2(1, 0), false);
    puLaserBeamChild* segment = (*beam->Children)[0];
    // The segment is stretched by hand to 256 pixels, with its tip at x 556 and its tail at 300.
    // The critter at 316 is only 16 from the tail and falls in the part that is left out, while
    // the ones at 444 and 500 are well clear of it.
    segment->set_Position(Vector2(556, 300));
    segment->BackPoint = Vector2(300, 300);
    Critter* nearTail = CritterAt(Vector2(316, 300));
    Critter* middle = CritterAt(Vector2(444, 300));
    Critter* captured = CritterAt(Vector2(500, 300));
    captured->Captured = true;

    // The counter is set by hand to choose whether the next Update runs the hit test. At 1 it is
    // too early; at tUpdatesBetweenTests the test runs and the counter starts again from 1.
    beam->tCurrentFrame = 1;
    beam->Update(level);
    EXPECT_FALSE(middle->Dead) << "the test runs on every fourth update only";
    beam->tCurrentFrame = beam->tUpdatesBetweenTests;
    beam->Update(level);
    EXPECT_TRUE(middle->Dead);
    EXPECT_FALSE(nearTail->Dead);
    EXPECT_FALSE(captured->Dead);
    EXPECT_EQ(beam->tCurrentFrame, 1);
}

TEST_F(TwoPlayer, AGravityBeamLetsCrittersFloatOnce)
{
    puLaserBeam* beam = puLaserBeam::New(Vector2(300, 300), Vector2(1, 0), true);
    puLaserBeamChild* segment = (*beam->Children)[0];
    EXPECT_EQ(segment->TextureID, 53);
    segment->set_Position(Vector2(556, 300));
    segment->BackPoint = Vector2(300, 300);
    Critter* critter = CritterAt(Vector2(444, 300));
    // CritterAt makes critters without gravity, so it needs some here for the beam to take away.
    critter->Gravity = 900.0f;
    beam->tCurrentFrame = beam->tUpdatesBetweenTests;
    beam->Update(level);
    EXPECT_EQ(critter->Gravity, 0.0f);
    EXPECT_FALSE(critter->Dead);
    // The glow from the first hit is already counted. A second test on the same critter, whose
    // gravity is now 0, must not start another.
    const int32_t glows = EmitterCount();
    beam->tCurrentFrame = beam->tUpdatesBetweenTests;
    beam->Update(level);
    EXPECT_FALSE(critter->Dead);
    EXPECT_EQ(EmitterCount(), glows) << "no second glow";
}

TEST_F(TwoPlayer, ABeamFadesForOneSecondAfterMaxTime)
{
    puLaserBeam* beam = puLaserBeam::New(Vector2(600, 700), Vector2(0, -1), false);
    // 128 frames are two seconds, the usual MaxTime, and the alpha is still full at that point.
    // The 32 frames after it are half of the one-second fade.
    for (int32_t f = 0; f < 128; ++f)
    {
        Frame(kFrame);
        beam->Update(level);
    }
    EXPECT_FLOAT_EQ(beam->ColorAlpha, 255.0f);
    for (int32_t f = 0; f < 32; ++f)
    {
        Frame(kFrame);
        beam->Update(level);
    }
    // The alpha drops by about 4 each frame, 255 / 64, so the tolerance allows for being one frame
    // off.
    EXPECT_NEAR(beam->ColorAlpha, 127.5f, 4.0f);
    // The beam's alpha runs from 0 to 255, while its segments use 0 to 1.
    EXPECT_NEAR((*beam->Children)[0]->Alpha, beam->ColorAlpha / 255.0f, 1e-5f);
    for (int32_t f = 0; f < 40 && !beam->ScheduleRemoval; ++f)
    {
        Frame(kFrame);
        beam->Update(level);
    }
    EXPECT_TRUE(beam->ScheduleRemoval);
    EXPECT_EQ(beam->ColorAlpha, 0.0f);
    // The segments have their own removal marks. Destroying the beam passes its end on to them, so
    // they don't outlive it.
    CallSlot(beam, "Destroy", nullptr);
    EXPECT_TRUE((*beam->Children)[0]->ScheduleRemoval);
}

// The match

TEST_F(TwoPlayer, PowerupOddsFollowTheSavedChoices)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> choices;
        size_t entries;
        int32_t bombs;
        float respawn;
    };

    // Weights go into the list as repeated entries: choice 1 gives 2 and choice 3 gives 6, so the
    // first row makes 2 + 6 = 8. Respawn choices 0, 1 and 3 give 3, 6 and 15. In the third row 7
    // and 9 are clamped to 3 and -2 to 0, which leaves six bombs and a respawn of 15.
    const Case cases[] = {
        {"bombs 2 and water 6", {1, 0, 0, 0, 1, 0, 0, 3}, 8, 2, 6},
        {"every weight 0", {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 3},
        {"a stray choice reads as its clamp", {7, 0, 0, 0, 9, 0, 0, -2}, 6, 6, 15},
        {"a short array reads 0 past its end", {3, 0, 0, 0}, 1, 0, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKMain::PlayerInfo = Choices(c.choices);
        Ruleset* rules = Rules();
        const std::vector<PowerupType>& odds = Ruleset::PowerupOdds_AvailableTypes;
        ASSERT_EQ(odds.size(), c.entries);
        EXPECT_EQ(std::count(odds.begin(), odds.end(), PowerupType::Bomb), c.bombs);
        EXPECT_FLOAT_EQ(rules->mp_PowerupRespawn, c.respawn);
        if (c.bombs == 0)
        {
            // When every weight is 0, the list still gets one entry, None, so a random pick has
            // something to land on.
            EXPECT_EQ(odds[0], PowerupType::None);
        }
        else
        {
            // The comparison only puts bombs before the rest, so this checks that the bombs stand
            // together at the front and says nothing about the order behind them.
            EXPECT_TRUE(std::is_sorted(odds.begin(), odds.end(),
                                       [](PowerupType a, PowerupType b)
                                       { return a == PowerupType::Bomb && b != PowerupType::Bomb; }));
        }
    }
}

TEST_F(TwoPlayer, PowerupsRespawnOnlyWhenSomeKindCanAppear)
{
    for (bool any : {false, true})
    {
        SCOPED_TRACE(any);
        level->ListAllObjects->Clear();
        // The spawner has to be in the level before the rule set is made, as that is when the rule
        // set collects its spawners.
        auto* spawner = Make<Powerup>(Vector2(0, 300));
        MKMain::PlayerInfo = Choices({0, any ? 1 : 0, 0, 0, 0, 0, 0, 0});
        Ruleset* rules = Rules();
        ASSERT_EQ(rules->mpPowerupList->Count(), 1);
        // Four seconds hold one respawn of three seconds but not two, so exactly one icon is
        // expected when a kind can appear.
        for (int32_t f = 0; f < 64 * 4; ++f)
        {
            Frame(kFrame);
            spawner->Update(level);
            rules->Update(level);
        }
        EXPECT_EQ(spawner->ActivePowerups->Count(), any ? 1 : 0);
    }
}

TEST_F(TwoPlayer, AScoreMatchIsDecidedTheFrameAPlayerReachesTheGoal)
{
    struct Case
    {
        const char* what;
        int32_t p1;
        int32_t p2;
        bool tie;
        const char* winner;
    };

    const Case cases[] = {
        {"player 1 first", 25, 24, false, "Ann"},
        {"player 2 first", 3, 25, false, "Bob"},
        {"equal at that moment", 25, 25, true, ""},
    };
    Game::MKMultiplayerMenu::msgPlayer1Name = Game::Message::New();
    Game::MKMultiplayerMenu::msgPlayer1Name->Text = Managed::NewString("Ann");
    Game::MKMultiplayerMenu::msgPlayer2Name = Game::Message::New();
    Game::MKMultiplayerMenu::msgPlayer2Name->Text = Managed::NewString("Bob");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKIngame::EndLevelCheck = false;
        Ruleset* rules = Rules();
        EXPECT_EQ(rules->mp_ScoreToGet, 25);
        // Both scores start one short of the case's values, 24 and 23 in the first row, so nobody
        // has 25 yet and the first Update must decide nothing.
        rules->set_Tracker_P1Saves(c.p1 - 1);
        rules->set_Tracker_P2Saves(c.p2 - 1);
        Frame(kFrame);
        rules->Update(level);
        EXPECT_FALSE(rules->mp_msgVictory->Visible || rules->mp_msgTie1->Visible) << "nobody at the goal yet";
        rules->set_Tracker_P1Saves(c.p1);
        rules->set_Tracker_P2Saves(c.p2);
        // The clock doesn't move between the scores and this Update, so the result has to come
        // from the scores alone and at once.
        rules->Update(level);
        EXPECT_EQ(rules->mp_msgTie1->Visible, c.tie);
        EXPECT_EQ(rules->mp_msgTie2->Visible, c.tie);
        EXPECT_EQ(rules->mp_msgVictory->Visible, !c.tie);
        EXPECT_EQ(rules->mp_msgDefeat->Visible, !c.tie);
        if (!c.tie)
        {
            EXPECT_EQ(Managed::ToUtf8(rules->mp_msgVictory->Text),
                      std::string(c.winner) + Game::SessionTexts::kVictorySuffix);
            const std::string victory = Managed::ToUtf8(rules->mp_msgVictory->Text);
            const std::string defeat = Managed::ToUtf8(rules->mp_msgDefeat->Text);
            // The scores are turned round to 0 and 40 and the decision is asked for again. A
            // result worked out afresh would name player 2, so unchanged texts prove that the
            // first one holds.
            rules->set_Tracker_P1Saves(0);
            rules->set_Tracker_P2Saves(40);
            rules->mp_DetermineVictory();
            EXPECT_EQ(Managed::ToUtf8(rules->mp_msgVictory->Text), victory) << "a shown result stays";
            EXPECT_EQ(Managed::ToUtf8(rules->mp_msgDefeat->Text), defeat);
        }
        EXPECT_LE(rules->mp_msgVictory->Position.y + rules->mp_msgTie1->Position.y, 720.0f * 2.0f);
    }
}

TEST_F(TwoPlayer, ACountdownShowsMinutesAndTwoDigitSecondsAndDecidesOnceAtZero)
{
    // The timer choice has to be made before the rule set, which reads it when it is created.
    // Selection 0 stands for two minutes.
    Game::MKMultiplayerMenu::bTimerNotScore = true;
    Game::MKMultiplayerMenu::TimerSelection = 0;
    Ruleset* rules = Rules();
    ASSERT_TRUE(rules->mp_TimerNotScore);
    EXPECT_EQ(rules->mp_RemainingMinutes, 2);
    const auto shown = [&]
    {
        return Managed::ToUtf8(rules->mp_strTotalTime);
    };
    Frame(1.0 / 16.0);
    rules->Update(level);
    EXPECT_EQ(shown(), "2:00");
    std::set<std::string> texts;
    int32_t decided = 0;
    // Together with the frame before the loop this makes 121 seconds, one more than the countdown,
    // so the test also sees what happens after zero.
    for (int32_t f = 1; f < 16 * 121; ++f)
    {
        Frame(1.0 / 16.0);
        const bool before = rules->mp_msgTie1->Visible;
        rules->Update(level);
        // Only a change from hidden to shown counts. With no saves on either side the match ends
        // in a tie, and that message must come up once and not again in the second after zero.
        decided += !before && rules->mp_msgTie1->Visible ? 1 : 0;
        texts.insert(shown());
        if (f == 16)
        {
            EXPECT_EQ(shown(), "1:59");
        }
        // At this point 1777 frames, just over 111 seconds, have passed. A little under nine
        // seconds remain and show as 9, with the leading zero.
        if (f == 16 * 111)
        {
            EXPECT_EQ(shown(), "0:09");
        }
    }
    EXPECT_EQ(shown(), "0:00");
    EXPECT_EQ(decided, 1);
    EXPECT_FALSE(rules->mp_TimerEnabled);
    // These are the two ways to get the padding wrong: a zero put before a number that already has
    // two digits, and a single digit left without one.
    EXPECT_EQ(texts.count("0:010"), 0u);
    EXPECT_EQ(texts.count("1:5"), 0u);
}

TEST_F(TwoPlayer, TheResultShowsFourAndAHalfSecondsThenClosesTheLevel)
{
    MKIngame::EndLevelCheck = false;
    Ruleset* rules = Rules();
    // Thirty is past the goal of 25, so reaching the goal exactly is not required for a decision.
    rules->set_Tracker_P1Saves(30);
    rules->Update(level);
    ASSERT_TRUE(rules->mp_msgVictory->Visible);
    // These 64 frames are four seconds. The nine below bring the total to 73 frames, about 4.56
    // seconds, just past the four and a half for which the result stays up.
    for (int32_t f = 0; f < 16 * 4; ++f)
    {
        Frame(1.0 / 16.0);
        rules->Update(level);
    }
    EXPECT_FALSE(MKIngame::EndLevelCheck);
    for (int32_t f = 0; f < 9; ++f)
    {
        Frame(1.0 / 16.0);
        rules->Update(level);
    }
    EXPECT_TRUE(MKIngame::EndLevelCheck);
    EXPECT_FALSE(rules->mp_msgVictory->Visible);
    EXPECT_FALSE(rules->mp_msgDefeat->Visible);
    MKIngame::EndLevelCheck = false;
}

TEST_F(TwoPlayer, TauntsAndTieLinesComeFromTheirHalvesOfTheTable)
{
    Ruleset* rules = Rules();
    // The first eight entries of the table are the taunts. Asking with true wants a line for a
    // tie, which must come from outside them.
    const std::set<std::string> taunts(Game::SessionTexts::kTaunts, Game::SessionTexts::kTaunts + 8);
    // The lines are picked at random, so one draw proves little. 200 draws make it very likely
    // that a wrong range would show.
    for (int32_t k = 0; k < 200; ++k)
    {
        EXPECT_EQ(taunts.count(Managed::ToUtf8(rules->mp_ReturnRandomInsult(true))), 0u);
        EXPECT_EQ(taunts.count(Managed::ToUtf8(rules->mp_ReturnRandomInsult(false))), 1u);
    }
}

TEST_F(TwoPlayer, TheEditorsPreviewPlaysATwoMinuteCountdownWithoutNames)
{
    MKMain::GameState = Game::GameState::Preview;
    // This choice would mean a respawn of 15 in a real match. The 6 expected below shows that the
    // preview doesn't use the saved choices, just as it ignores the score mode and the name set
    // next.
    MKMain::PlayerInfo = Choices({3, 0, 0, 0, 0, 0, 0, 0});
    Game::MKMultiplayerMenu::bTimerNotScore = false;
    Game::MKMultiplayerMenu::msgPlayer1Name = Game::Message::New();
    Game::MKMultiplayerMenu::msgPlayer1Name->Text = Managed::NewString("Ann");
    Ruleset* rules = Rules();
    EXPECT_TRUE(rules->mp_TimerNotScore);
    EXPECT_EQ(rules->mp_RemainingMinutes, 2);
    EXPECT_EQ(rules->mp_RemainingSeconds, 0);
    EXPECT_FLOAT_EQ(rules->mp_PowerupRespawn, 6.0f);
    // Seven kinds of power-up with six entries each make 42.
    EXPECT_EQ(Ruleset::PowerupOdds_AvailableTypes.size(), 42u) << "every weight stays 6";
    rules->set_Tracker_P1Saves(3);
    rules->mp_DetermineVictory();
    // The text is the suffix alone, although a name for player 1 exists.
    EXPECT_EQ(Managed::ToUtf8(rules->mp_msgVictory->Text), Game::SessionTexts::kVictorySuffix);
    const std::string defeat = Managed::ToUtf8(rules->mp_msgDefeat->Text);
    const std::set<std::string> taunts(Game::SessionTexts::kTaunts, Game::SessionTexts::kTaunts + 8);
    EXPECT_EQ(taunts.count(defeat), 1u) << defeat;
}

TEST_F(TwoPlayer, ATwoPlayerLevelStartsWithTwoBullseyesPerPlayerInPlay)
{
    Ruleset* rules = Rules();
    // Five bullseyes are left as player 1's and the sixth is marked as player 2's. The plain
    // object is there to show that activation leaves other kinds alone.
    for (int32_t k = 0; k < 5; ++k)
    {
        Make<Bullseye>(Vector2(100.0f + 100.0f * float(k), 300));
    }
    Make<Bullseye>(Vector2(900, 300))->Enabled = true;
    Make<LevelObject>(Vector2(0, 0));
    level->TotalObjects = level->ListAllObjects->Count();

    MKIngame::ActivateMultiplayerBullseyes(level);
    int32_t first = 0;
    int32_t second = 0;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        const LevelObject* obj = (*level->ListAllObjects)[k];
        if (obj->Kind == LevelObjectKind::Bullseye)
        {
            ++(obj->Enabled ? second : first);
        }
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    // The test adds the two lists because it only cares how many wait: five less the two in play
    // leaves three for player 1, and player 2's only one is already in play.
    EXPECT_EQ(rules->P1TargetsActive->Count() + rules->P1TargetsContainer->Count(), 3);
    EXPECT_EQ(rules->P2TargetsActive->Count() + rules->P2TargetsContainer->Count(), 0);
    // Seven objects less six bullseyes leaves one. The three put back into play are not added to
    // the count again.
    EXPECT_EQ(level->TotalObjects, 1) << "each bullseye moved out counts off";

    // A broken one is handed over and the next waiting one takes its place.
    Bullseye* broken = nullptr;
    for (int32_t k = 0; k < level->ListAllObjects->Count() && broken == nullptr; ++k)
    {
        if ((*level->ListAllObjects)[k]->Kind == LevelObjectKind::Bullseye && !(*level->ListAllObjects)[k]->Enabled)
        {
            broken = static_cast<Bullseye*>((*level->ListAllObjects)[k]);
        }
    }
    // The order matters: the bullseye changes hands, the removal pass takes it out of the level,
    // and the Update then fills both players' free places. Player 1 draws on the three waiting,
    // which leaves two, and player 2 gets the broken one as a second target.
    rules->mp_HandOverBullseye(broken);
    MKIngame::RemoveFinishedObjects(level);
    rules->Update(level);
    EXPECT_EQ(CountKind(level, LevelObjectKind::Bullseye), 4) << "player 1 back at two, player 2 gets the broken one";
    EXPECT_EQ(rules->P1TargetsActive->Count() + rules->P1TargetsContainer->Count(), 2);
}

TEST_F(TwoPlayer, TheElevatorsOpenCloseTogetherLiftOffAndComeBack)
{
    Ruleset* rules = Rules();
    Game::Elevator* cages[2] = {Make<Game::Elevator>(Vector2(300, 500), Vector2(128, 128)),
                                Make<Game::Elevator>(Vector2(900, 500), Vector2(128, 128))};
    for (Game::Elevator* cage : cages)
    {
        cage->Enabled = true;
        cage->LegacyActivate(level);
    }
    level->Elevator1 = cages[0];
    level->Elevator2 = cages[1];
    // The critter sits in the second cage already captured, so it can be followed when that cage
    // leaves.
    Critter* rider = CritterAt(Vector2(900, 500));
    rider->Captured = true;
    const auto doorGap = [](const Game::Elevator* cage)
    {
        return Length(cage->DoorL->get_Position() - cage->get_Position());
    };

    float seconds = 0.0f;
    float highest = 500.0f;
    // The limit is a point in the whole test's time and not a duration, because the seconds carry
    // over from one call to the next. The result tells whether the condition was met, so a call
    // that is expected to run out of time returns false.
    const auto run = [&](float until, const std::function<bool()>& done)
    {
        while (seconds < until && !done())
        {
            Frame(1.0 / 16.0);
            rules->Update(level);
            seconds += 1.0f / 16.0f;
            // With y growing downward, the smallest value is the highest point that the cage
            // reached.
            highest = std::min(highest, cages[0]->get_Position().y);
        }
        return done();
    };
    ASSERT_TRUE(run(2.0f, [&] { return doorGap(cages[0]) >= 88.0f && doorGap(cages[1]) >= 88.0f; }));
    // The doors move 64 / 16 = 4 pixels a frame, so they may pass 88 by less than that before they
    // stop.
    EXPECT_LT(doorGap(cages[0]), 88.0f + 64.0f / 16.0f);
    EXPECT_FALSE(run(3.9f, [&] { return !cages[0]->Enabled; })) << "open for four seconds at rest";
    ASSERT_TRUE(run(4.3f, [&] { return !cages[0]->Enabled && !cages[1]->Enabled; })) << "both close together";
    ASSERT_TRUE(run(8.0f, [&] { return cages[1]->get_Position().y < 500.0f; })) << "shut cages lift off";
    EXPECT_TRUE(rider->ScheduleRemoval) << "the caught critter leaves with its cage";
    EXPECT_EQ(cages[1]->DoorL->get_Position().y, cages[1]->get_Position().y) << "doors travel with the cage";
    // It turns back on the frame it passes the top edge, so it is seen just above it at most.
    ASSERT_TRUE(run(40.0f, [&] { return cages[0]->Enabled && cages[1]->Enabled; })) << "back down, open again";
    // At 128 pixels a second the cage moves 8 a frame. It has to have come within one frame of
    // lying fully above the top edge, so a cage that turned back early fails here.
    EXPECT_LT(highest, -cages[0]->get_Origin().y + 128.0f / 16.0f + 0.01f);
    // The heights are compared exactly, so the cages must be set to their resting height on return
    // and not merely stop near it.
    EXPECT_EQ(cages[0]->get_Position().y, cages[0]->DefaultHeight);
    EXPECT_EQ(cages[1]->get_Position().y, cages[1]->DefaultHeight);
}

// The pointer's second button

TEST_F(TwoPlayer, TheSecondPointerButtonFiresTheFirstSlotAlongTheTarget)
{
    // An input manager may already exist from another test in the same run, so one is made only
    // when there is none.
    if (GetInputManager() == nullptr)
    {
        SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    }
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    auto* target = Make<Game::Target>(Vector2(400, 400), Vector2(16, 16));
    (*MKIngame::TargetPlayer)[1] = target;
    MKIngame* session = MKIngame::New();
    MKIngame::AtDOL = true;

    // The session is updated while the button has just gone down. Ending the input frame both
    // before and after the release clears that state, so the next call counts as a new press.
    const auto press = [&]
    {
        GetInputManager()->SetKeyState(324, true);
        session->UpdatePowerupInput(1);
        GetInputManager()->InputEndFrame();
        GetInputManager()->SetKeyState(324, false);
        GetInputManager()->InputEndFrame();
    };

    MKIngame::PowerupSlot1[1] = PowerupType::Bomb;
    session->UpdatePowerupInput(1);
    EXPECT_EQ(MKIngame::PowerupSlot1[1], PowerupType::Bomb) << "nothing without the button";

    MKIngame::fArrowScale[1] = 0.0f;
    press();
    EXPECT_EQ(MKIngame::PowerupSlot1[1], PowerupType::None);
    // The weapon just fired was added last, so it is the final entry of the list. The later
    // presses find theirs the same way.
    const auto* bomb = static_cast<PhysObject*>((*level->ListAllObjects)[level->ListAllObjects->Count() - 1]);
    ASSERT_EQ(bomb->Kind, LevelObjectKind::puBomb);
    EXPECT_EQ(bomb->Velocity, Vector2(0, 0)) << "no aim, no speed";

    MKIngame::PowerupSlot1[1] = PowerupType::Shockwave;
    press();
    const auto* wave = static_cast<puShockwave*>((*level->ListAllObjects)[level->ListAllObjects->Count() - 1]);
    ASSERT_EQ(wave->Kind, LevelObjectKind::puShockwave);
    EXPECT_EQ(wave->Angle, Vector2(0, -1));

    // A quarter turn aims to the right. Half an arrow gives 1100 * 0.5 = 550 along x, and y is
    // only nearly 0 because the angle is rounded.
    target->Rotation = kPi / 2.0f;
    MKIngame::fArrowScale[1] = 0.5f;
    MKIngame::PowerupSlot1[1] = PowerupType::WaterBalloon;
    // The second slot is filled as well, so a press that emptied both slots would be noticed.
    MKIngame::PowerupSlot2[1] = PowerupType::Laser;
    press();
    const auto* balloon = static_cast<PhysObject*>((*level->ListAllObjects)[level->ListAllObjects->Count() - 1]);
    ASSERT_EQ(balloon->Kind, LevelObjectKind::puWaterBalloon);
    EXPECT_NEAR(balloon->Velocity.x, 550.0f, 1e-3f);
    EXPECT_NEAR(balloon->Velocity.y, 0.0f, 1e-3f);
    EXPECT_EQ(MKIngame::PowerupSlot2[1], PowerupType::Laser) << "only the first slot fires";

    MKIngame::AtDOL = false;
    MKIngame::PowerupSlot1[1] = PowerupType::Bomb;
    press();
    EXPECT_EQ(MKIngame::PowerupSlot1[1], PowerupType::Bomb) << "only with desktop aiming on";
}
} // namespace

// The frame's removal pass over a small room of 1280 x 720 with its four exit zones, the effects'
// clean-up and the hold over the exit elevator.
#include "Game/SpriteBatch/Particles/DecalManager.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Game::Critter;
using Game::LevelObject;
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// Death events reach native test code through a delegate, whose target has to be a managed object,
// so the counter lives in a registered class rather than in a plain struct.
struct FallListener : Managed::Object
{
    int32_t Falls;

    void OnDeath(Critter*, Game::DeathType type)
    {
        // Other death types are let through uncounted, so a test can tell a critter lost through
        // an exit zone from one that died otherwise.
        if (type == Game::DeathType::Fell)
        {
            ++Falls;
        }
    }
};

// OnDeath is the only method registered, which is why the fixture can bind it as methods[0]; a
// method registered ahead of it would shift that index.
Managed::Class* const s_FallListener =
    Managed::ClassBuilder<FallListener>("Assembly-RemovalTest.dll", "RemovalTest", "FallListener")
        .Field<&FallListener::Falls>("Falls")
        .Method<&FallListener::OnDeath>("OnDeath")
        .Register();

// Shares one level and one death listener per test. The game keeps its state in static members, so
// SetUp fills in what the removal code reads and TearDown unhooks it. Tests fill the level through
// Place and then call the MKIngame passes directly, without running a whole frame.
class Removal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
        // The side zones lie 64 pixels off the screen: the left one spans x -576 to -64, the right
        // one 1344 to 1856. The floor zone starts at y 848, 128 below the screen, while the
        // ceiling zone ends exactly at y 0. The box positions in the tests depend on these edges.
        MKIngame::BoundLeft = Rect(-576, 0, 512, 2048);
        MKIngame::BoundRight = Rect(1280 + 64, 0, 512, 2048);
        MKIngame::BoundDown = Rect(-64, 720 + 128, 1280 + 128, 1024);
        MKIngame::BoundUp = Rect(-1024, -1024, 1280 + 1024, 1024);
        level = Game::Level::New();
        MKIngame::LevelCurrent = level;
        Game::ParticleManager::InitializeClass();
        MKMain::ParticleManager = Game::ParticleManager::New();
        MKMain::ParticleManager->Activate(level);
        MKMain::PlayerInfo = Game::PlayerStoredInfo::New();
        MKMain::PlayerInfo->Ac_KillTypes =
            reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::GetCorlib().boolean, 6));
        // These managers are static too, so effects left by an earlier test would otherwise take
        // part in this one.
        Game::BubbleManager::Clear();
        Game::FireManager::Clear();
        Game::DecalManager::Clear();
        listener = reinterpret_cast<FallListener*>(Managed::NewObject(s_FallListener));
        // The delegate is kept in a field because TearDown has to unsubscribe this same handler.
        handler = reinterpret_cast<Game::DeathEventHandler*>(
            Managed::NewDelegate(Managed::ClassOf<Game::DeathEventHandler>(), listener, s_FallListener->methods[0]));
        Critter::add_DeathHandler(handler);
    }

    void TearDown() override
    {
        // The event is static and outlives the fixture; a handler left subscribed would go on
        // counting into this test's listener during later tests.
        Critter::remove_DeathHandler(handler);
        Game::BubbleManager::Clear();
        MKIngame::LevelCurrent = nullptr;
        MKMain::ParticleManager = nullptr;
        MKMain::PlayerInfo = nullptr;
    }

    // Placed with its box at r, counted in the level.
    template <class T>
    T* Place(Rect r)
    {
        auto* obj = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        // The box gets its size at the origin first, and the position then moves it: set_Position
        // takes the centre, so Rect(600, 900, 32, 32) is placed by (616, 916).
        obj->BoundingRect = Rect(0, 0, r.width(), r.height());
        obj->set_Position(Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f));
        // Taken before the object is added, so ids run 100, 101, 102 and so on in the order of
        // placing.
        obj->UniqueID = 100 + level->ListAllObjects->Count();
        level->ListAllObjects->Add(obj);
        // The level's counter is separate from the list's own count and has to be raised by hand,
        // or the comparisons of the two after a removal would be off.
        ++level->TotalObjects;
        return obj;
    }

    // Compares by identity, so a replacement of the same kind at the same place does not pass for
    // the original.
    bool InLevel(const LevelObject* obj) const
    {
        for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
        {
            if ((*level->ListAllObjects)[k] == obj)
            {
                return true;
            }
        }
        return false;
    }

    Game::Level* level = nullptr;
    FallListener* listener = nullptr;
    Game::DeathEventHandler* handler = nullptr;
};

// Each case puts one object beside a bystander on the screen, runs the pass once and checks the
// list, the counter and the number of falls.
TEST_F(Removal, ObjectsLeaveOnlyWhollyInsideAnExitZone)
{
    struct Case
    {
        const char* what;
        Rect box;
        Game::LevelObjectKind kind;
        float gravity;
        bool removed;
        int32_t falls;
    };

    using K = Game::LevelObjectKind;
    // The boxes are chosen against the zone edges. At y 900 a box ends at 932, inside the floor
    // zone that begins at 848; at y 830 it spans 830 to 862 and straddles the edge, so it stays.
    // Likewise y -200 to -168 is wholly above the screen, while -16 to 16 is not. A removed body
    // that is no critter leaves the fall count at 0.
    const Case cases[] = {
        {"critter wholly in the floor zone", Rect(600, 900, 32, 32), K::Critter, 1.0f, true, 1},
        {"critter only partly in the floor zone", Rect(600, 830, 32, 32), K::Critter, 1.0f, false, 0},
        {"critter wholly in a side zone", Rect(-300, 300, 32, 32), K::Critter, 1.0f, true, 1},
        {"button light in a side zone", Rect(1500, 300, 32, 32), K::ButtonLight, 0.0f, false, 0},
        {"weightless body wholly above the screen", Rect(600, -200, 32, 32), K::PhysObject, 0.0f, true, 0},
        {"weightless body only partly above", Rect(600, -16, 32, 32), K::PhysObject, 0.0f, false, 0},
        {"body with gravity above the screen", Rect(600, -200, 32, 32), K::PhysObject, 0.5f, false, 0},
        {"weightless boss robot above the screen", Rect(600, -200, 32, 32), K::BossBot, 0.0f, false, 0},
        {"weightless critter above the screen", Rect(600, -200, 32, 32), K::Critter, 0.0f, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases run on the same level, so the list, the counter and the falls start over each
        // time.
        level->ListAllObjects->Clear();
        level->TotalObjects = 0;
        listener->Falls = 0;
        // A weightless body in the middle of the screen must survive each case, which shows that
        // the ceiling rule needs the zone as well as the missing gravity.
        Game::PhysObject* stays = Place<Game::PhysObject>(Rect(100, 100, 32, 32));
        stays->Gravity = 0.0f;
        LevelObject* obj = nullptr;
        switch (c.kind)
        {
            case K::Critter:
                obj = Place<Critter>(c.box);
                break;
            case K::ButtonLight:
                obj = Place<Game::ButtonLight>(c.box);
                break;
            case K::BossBot:
                obj = Place<Game::BossBot>(c.box);
                break;
            default:
                obj = Place<Game::PhysObject>(c.box);
                break;
        }
        // Gravity belongs to PhysObject, so the downcast is made only for objects that report
        // themselves as physical.
        if (obj->IsPhysical)
        {
            static_cast<Game::PhysObject*>(obj)->Gravity = c.gravity;
        }
        MKIngame::RemoveFinishedObjects(level);
        EXPECT_EQ(InLevel(obj), !c.removed);
        // The bystander always counts for one; the object under test adds the second when it
        // stays.
        EXPECT_EQ(level->TotalObjects, c.removed ? 1 : 2);
        EXPECT_EQ(level->ListAllObjects->Count(), level->TotalObjects);
        EXPECT_EQ(listener->Falls, c.falls);
        EXPECT_TRUE(InLevel(stays));
    }
}

TEST_F(Removal, MarkedObjectsAreTornDownWithWhatTheyHold)
{
    // A critter a bubble carries out through the ceiling is counted as gone.
    Critter* carried = Place<Critter>(Rect(600, -300, 32, 32));
    // Gravity alone would keep a body above the screen, as the table in the previous test shows,
    // so it is the bubble holding this critter that makes it leave.
    carried->Gravity = 1.0f;
    Game::Bubble* bubble = reinterpret_cast<Game::Bubble*>(Managed::NewObject(Managed::ClassOf<Game::Bubble>()));
    bubble->Child = carried;
    Game::BubbleManager::get_Bubbles()->Add(bubble);

    // A burning critter marked during the frame takes its fire with it.
    Critter* burning = Place<Critter>(Rect(300, 300, 32, 32));
    auto* fire = reinterpret_cast<Game::Fire*>(Managed::NewObject(Managed::ClassOf<Game::Fire>()));
    // The fire is known both to the manager's list and to the critter. The removal pass reaches it
    // through the critter and only marks it; the list entry goes later, in CleanUpEffects.
    Game::FireManager::get_Fires()->Add(fire);
    burning->IsOnFire = true;
    burning->Fire = fire;
    burning->ScheduleRemoval = true;

    // An ammo piece is replaced by its creator; a solid leaves a hole in the particles' solid list.
    auto* creator = Place<Game::AmmoCreator>(Rect(400, 400, 64, 64));
    auto* ammo = Place<Game::Ammo>(Rect(400, 400, 64, 64));
    // Only the link from the piece to its creator is set here; the link back, creator->Child, is
    // what the pass has to fill with the new piece.
    ammo->Parent = creator;
    ammo->ScheduleRemoval = true;
    LevelObject* solid = Place<LevelObject>(Rect(800, 500, 64, 64));
    solid->IsSolidObject = true;
    solid->ScheduleRemoval = true;
    Game::ParticleManager* particles = MKMain::ParticleManager;
    // The solid sits at index 1, behind an entry that stays, so the checks below can tell a
    // cleared slot from an erased one.
    particles->ListOfSolidObjects = Managed::NewList<LevelObject*>();
    particles->ListOfSolidObjects->Add(creator);
    particles->ListOfSolidObjects->Add(solid);
    particles->CountOfSolidObjects = 2;

    MKIngame::RemoveFinishedObjects(level);

    EXPECT_FALSE(InLevel(carried));
    EXPECT_TRUE(carried->CritterDeadCheck);
    // Two critters are removed but one fall is counted: the burning one was marked on the screen
    // and did not leave through a zone.
    EXPECT_EQ(listener->Falls, 1);
    EXPECT_FALSE(InLevel(burning));
    EXPECT_TRUE(fire->ScheduleRemoval);
    EXPECT_FALSE(InLevel(ammo));
    // These two stop the test on failure, since the lines below read through the pointer and would
    // otherwise inspect a missing or the old piece.
    ASSERT_NE(creator->Child, nullptr);
    ASSERT_NE(creator->Child, ammo);
    auto* piece = static_cast<Game::Ammo*>(creator->Child);
    EXPECT_TRUE(InLevel(piece));
    EXPECT_EQ(piece->Parent, creator);
    EXPECT_EQ(piece->TextureID, 28);
    EXPECT_EQ(piece->BoundingRect.width(), 64.0f);
    EXPECT_EQ(piece->BoundingRect.height(), 64.0f);
    EXPECT_EQ(piece->get_Position().x, creator->get_Position().x);
    EXPECT_EQ(piece->CollisionRules, Game::CollisionRules::Intangible);
    EXPECT_FALSE(InLevel(solid));
    // The count stays 2 and slot 1 becomes null, so the indices of the other solids do not move.
    ASSERT_EQ(particles->ListOfSolidObjects->Count(), 2);
    EXPECT_EQ((*particles->ListOfSolidObjects)[0], creator);
    EXPECT_EQ((*particles->ListOfSolidObjects)[1], nullptr);
    // The creator and the new piece are left; the counter follows the removals only (five placed,
    // four removed), the new piece is not counted.
    EXPECT_EQ(level->ListAllObjects->Count(), 2);
    EXPECT_EQ(level->TotalObjects, 1);

    MKIngame::CleanUpEffects();
    EXPECT_EQ(Game::FireManager::get_Fires()->Count(), 0);
}

// The elevator covers x 1000 to 1128 with its centre at 1064. The first critter, at 800 to 832,
// lies clear of it and is moved to that centre with its height kept at 516. The second, at 1110 to
// 1142, still overlaps it and stays at 1126. The third is not captured and is left alone.
TEST_F(Removal, CapturedObjectsAreHeldOverTheElevator)
{
    level->RulesetType = Game::RulesetType::Singleplayer;
    auto* elevator = Place<Game::Elevator>(Rect(1000, 400, 128, 192));
    level->Elevator1 = elevator;
    Critter* outside = Place<Critter>(Rect(800, 500, 32, 32));
    outside->Captured = true;
    Critter* overlapping = Place<Critter>(Rect(1110, 500, 32, 32));
    overlapping->Captured = true;
    Critter* free = Place<Critter>(Rect(700, 500, 32, 32));

    MKIngame::HoldCapturedObjects(level);
    EXPECT_FLOAT_EQ(outside->get_Position().x, 1064.0f);
    EXPECT_FLOAT_EQ(outside->get_Position().y, 516.0f);
    EXPECT_FLOAT_EQ(overlapping->get_Position().x, 1126.0f);
    EXPECT_FLOAT_EQ(free->get_Position().x, 716.0f);

    // Two players' levels have no hold.
    level->RulesetType = Game::RulesetType::Multiplayer;
    // Put back to its starting centre, since at 1064 it would look the same whether or not the
    // hold ran.
    outside->set_Position(Vector2(816, 516));
    MKIngame::HoldCapturedObjects(level);
    EXPECT_FLOAT_EQ(outside->get_Position().x, 816.0f);
}
} // namespace

namespace
{
// NaN compares false with everything, so a plain less-than would give the sort no consistent
// order; the comparison has to give NaN a fixed place.
TEST_F(Removal, DepthSortPutsNaNFirstAndKeepsTiesInListOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float depths[] = {0.5f, nan, 0.2f, 0.5f, 0.9f, nan, 0.2f, 0.0f};
    level->ListAllObjects->Clear();
    for (int32_t k = 0; k < 1000; ++k)
    {
        LevelObject* obj = LevelObject::New();
        obj->DrawOrder = depths[k % 8];
        obj->DrawOrderModifier = 0.0f;
        // The id equals the insertion index, which lets the loop below check that ties kept their
        // order.
        obj->UniqueID = k;
        level->ListAllObjects->Add(obj);
    }
    MKIngame::SortByDrawOrder(level->ListAllObjects);
    ASSERT_EQ(level->ListAllObjects->Count(), 1000);
    // Checking neighbours is enough to show the order, and the strictly rising ids within a tie
    // show that the sort is stable.
    for (int32_t k = 1; k < 1000; ++k)
    {
        const LevelObject* a = (*level->ListAllObjects)[k - 1];
        const LevelObject* b = (*level->ListAllObjects)[k];
        const int32_t order = LevelObject::CompareDrawOrder(const_cast<LevelObject*>(a), const_cast<LevelObject*>(b));
        ASSERT_LE(order, 0) << k;
        if (order == 0)
        {
            EXPECT_LT(a->UniqueID, b->UniqueID) << "equal depths keep list order";
        }
    }
    // The eight depths repeat 125 times in 1000 objects and two of them are NaN, so 250 NaNs fill
    // indices 0 to 249 and the smallest number, 0.0, starts at 250.
    EXPECT_TRUE(std::isnan((*level->ListAllObjects)[0]->DrawOrder));
    EXPECT_TRUE(std::isnan((*level->ListAllObjects)[249]->DrawOrder));
    EXPECT_EQ((*level->ListAllObjects)[250]->DrawOrder, 0.0f);
}

TEST_F(Removal, TearDownDetachesTheLevelAndNeedsOne)
{
    MKIngame::LevelCurrent = nullptr;
    MKIngame::JunkExistingLevelItems(); // nothing to take down

    MKIngame::LevelCurrent = level;
    level->Name = Managed::NewString("Level");
    level->RulesetType = Game::RulesetType::Singleplayer;
    // Handlers are cleared before the ruleset is made, so the non-null check after it proves that
    // creating the ruleset subscribed one, and the later null check that the tear-down released
    // it.
    Game::GameEvents::Reset();
    level->Ruleset = Game::Ruleset::New(Game::RulesetType::Singleplayer);
    ASSERT_NE(Game::GameEvents::ElevatorHandler, nullptr);
    Critter* critter = Place<Critter>(Rect(100, 100, 32, 32));
    MKIngame::JunkExistingLevelItems();
    EXPECT_EQ(Game::GameEvents::ElevatorHandler, nullptr);
    EXPECT_TRUE(InLevel(critter)) << "the objects stay in the level's list";
    EXPECT_EQ(MKIngame::get_ListCritterAudio()->Count(), 0);
}
} // namespace

namespace
{
// The target's row spans y 300 to 364, and each block tests one condition: the wall at y 320 lies
// in the row, the spring does too but has other collision rules, the block at y 200 to 240 misses
// the row, and the last is in the row but not solid.
TEST_F(Removal, TargetCorridorEndsAtSolidBlocksOrTheScreen)
{
    MKIngame::TargetPlayer =
        reinterpret_cast<Managed::ArrayOf<Game::Target*>*>(Managed::NewArray(Managed::ClassOf<Game::Target>(), 2));
    auto* target = Place<Game::Target>(Rect(600, 300, 64, 64));
    (*MKIngame::TargetPlayer)[0] = target;
    Place<LevelObject>(Rect(300, 320, 40, 40))->IsSolidObject = true; // stops the left probe at 340
    auto* spring = Place<LevelObject>(Rect(900, 300, 40, 40));        // solid, but not a wall
    spring->IsSolidObject = true;
    spring->CollisionRules = Game::CollisionRules::Spring;
    Place<LevelObject>(Rect(1000, 200, 40, 40))->IsSolidObject = true;  // off the row
    Place<LevelObject>(Rect(1100, 330, 40, 40))->IsSolidObject = false; // not solid

    // Starting from null shows that the update creates the list itself.
    MKIngame::TargetCollisionList = nullptr;
    MKIngame::UpdateTargetCollisions();
    ASSERT_NE(MKIngame::TargetCollisionList, nullptr);
    EXPECT_EQ(MKIngame::TargetCollisionList->Count(), 2) << "the row's solid objects, springs included";
    const Rect& c = MKIngame::MouseMovementTargetCollider;
    // The left end is the wall's right edge, 300 + 40. To the right no wall stands in the row, so
    // the corridor runs to the screen's edge at 1280.
    EXPECT_FLOAT_EQ(c.x(), 340.0f);
    EXPECT_FLOAT_EQ(c.x() + c.width(), 1280.0f) << "the spring does not limit it";

    // A broken position cannot hold the frame.
    target->BoundingRect = Rect(std::numeric_limits<float>::quiet_NaN(), 300, 64, 64);
    // The check is that this call returns at all: comparisons with NaN are false, so a probe that
    // waits for one to turn true would never stop.
    MKIngame::UpdateTargetCollisions();
    // The fixture's TearDown does not touch these two statics, so they are reset here to keep
    // later tests from seeing this test's objects.
    MKIngame::TargetCollisionList = nullptr;
    MKIngame::TargetPlayer = nullptr;
}
} // namespace

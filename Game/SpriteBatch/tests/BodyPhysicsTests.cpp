// A moving body's steps against small fixtures of blocks, springs, drums, spikes, stop blocks and
// elevators, on a clock the test steps.
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Game::CollisionRules;
using Game::LevelObject;
using Game::LevelObjectKind;
using Game::PhysObject;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

double g_Seconds = 0.0;

// Records the contacts a body raises.
struct ContactListener : Managed::Object
{
    int32_t Calls;
    LevelObject* LastOther;
    Vector2 LastNormal;

    void OnContact(PhysObject*, LevelObject* other, Vector2 normal)
    {
        ++Calls;
        LastOther = other;
        LastNormal = normal;
    }
};

Managed::Class* const s_ContactListener =
    Managed::ClassBuilder<ContactListener>("Assembly-BodyTest.dll", "BodyTest", "ContactListener")
        .Field<&ContactListener::Calls>("Calls")
        .Method<&ContactListener::OnContact>("OnContact")
        .Register();

ContactListener* Listen(PhysObject* body)
{
    auto* listener = reinterpret_cast<ContactListener*>(Managed::NewObject(s_ContactListener));
    body->add_CollisionHandler(reinterpret_cast<Game::CollisionEventHandler*>(Managed::NewDelegate(
        Managed::ClassOf<Game::CollisionEventHandler>(), listener, s_ContactListener->methods[0])));
    return listener;
}

double SteppedClock(void*)
{
    return g_Seconds;
}

class BodyPhysics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetTimeManager() == nullptr)
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        g_Seconds = 0.0;
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        // After a reset the first frame keeps time at 0 and the next takes a fixed small step.
        GetTimeManager()->UpdateTime();
        g_Seconds = 0.02;
        GetTimeManager()->UpdateTime();
        level = Game::Level::New();
        Game::MKIngame::lvlGhostObject = nullptr;
        Game::MKHUD::PlusOneList = nullptr;
    }

    void TearDown() override
    {
        Game::MKIngame::lvlGhostObject = nullptr;
        Game::MKHUD::PlusOneList = nullptr;
    }

    void Frame(double seconds)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
    }

    // A 32 x 32 body centred on the position, with no gravity unless a test gives it some.
    template <class T = PhysObject>
    T* Body(Vector2 at, Vector2 velocity = Vector2(0, 0), LevelObjectKind kind = LevelObjectKind::PhysObject)
    {
        PhysObject* body = PhysObject::New(Rect(0, 0, 32, 32), 0);
        if (kind == LevelObjectKind::Critter)
        {
            body = Game::Critter::New();
            body->BoundingRect = Rect(0, 0, 32, 32);
        }
        body->Kind = kind;
        body->Gravity = 0.0f;
        body->Velocity = velocity;
        body->set_Position(at);
        return static_cast<T*>(body);
    }

    LevelObject* Block(Rect r, CollisionRules rule = CollisionRules::Solid,
                       LevelObjectKind kind = LevelObjectKind::LevelSolidObject)
    {
        return Place(LevelObject::New(), r, rule, kind);
    }

    LevelObject* Place(LevelObject* obj, Rect r, CollisionRules rule, LevelObjectKind kind)
    {
        obj->BoundingRect = Rect(0, 0, r.width(), r.height());
        obj->set_Position(Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f));
        obj->Kind = kind;
        obj->CollisionRules = rule;
        obj->IsSolidObject = true;
        obj->Enabled = true;
        level->ListAllObjects->Add(obj);
        return obj;
    }

    Game::Level* level = nullptr;
};

// The body falls from rest under gravity: its final height depends on how the frame was cut.
float FallAfter(const std::vector<float>& steps)
{
    float v = 0.0f;
    float y = 0.0f;
    for (float s : steps)
    {
        v += 900.0f * s;
        y += v * s;
    }
    return y;
}

TEST_F(BodyPhysics, FramesAreCutIntoShortStepsWhenLongOrFast)
{
    struct Case
    {
        double frame;
        float speed;
        std::vector<float> steps;
    };

    const Case cases[] = {
        {0.1, 0.0f, {0.016f, 0.016f, 0.016f, 0.016f, 0.016f, 0.016f, 0.004f}},
        {0.03, 100.0f, {0.03f}},
        {0.03, 300.0f, {0.016f, 0.014f}},
    };
    for (const Case& c : cases)
    {
        PhysObject* body = Body(Vector2(100, 100), Vector2(c.speed, 0));
        body->Gravity = 900.0f;
        Frame(c.frame);
        body->Update(level);
        EXPECT_NEAR(body->get_Position().y - 100.0f, FallAfter(c.steps), 1e-3f) << c.frame << " at " << c.speed;
        EXPECT_NEAR(body->get_Position().x - 100.0f, c.speed * float(c.frame), 1e-3f);
    }

    // The preview body moves and falls by 0.016 s whatever step it is given.
    PhysObject* ghost = Body(Vector2(100, 100));
    ghost->Gravity = 900.0f;
    Game::MKIngame::lvlGhostObject = ghost;
    ghost->Update(level, 0.05f);
    EXPECT_NEAR(ghost->Velocity.y, 900.0f * 0.016f, 1e-4f);
    EXPECT_NEAR(ghost->get_Position().y - 100.0f, FallAfter({0.016f}), 1e-4f);
}

TEST_F(BodyPhysics, SolidContactsPushOutAlongTheLeastOverlap)
{
    struct Case
    {
        const char* what;
        Vector2 at;
        Vector2 velocity;
        Vector2 expectedNormal;
        Vector2 expectedAt;
    };

    // The block spans (100, 100) to (164, 164); the body is 32 x 32.
    const Case cases[] = {
        {"sharing only an edge", Vector2(84, 132), Vector2(0, 0), Vector2(0, 0), Vector2(84, 132)},
        {"equal overlap resolves vertically", Vector2(88, 88), Vector2(0, 0), Vector2(0, -1), Vector2(88, 84)},
        {"smaller x overlap resolves sideways", Vector2(87, 120), Vector2(10, 0), Vector2(-1, 0), Vector2(84, 120)},
        {"landing on top", Vector2(132, 85), Vector2(0, 50), Vector2(0, -1), Vector2(132, 84)},
    };
    Block(Rect(100, 100, 64, 64));
    for (const Case& c : cases)
    {
        // A zero-length step resolves the contact where the body stands.
        PhysObject* body = Body(c.at, c.velocity);
        body->HandleCollisions(level, 0.0f);
        EXPECT_EQ(body->LastBounceNormal.x, c.expectedNormal.x) << c.what;
        EXPECT_EQ(body->LastBounceNormal.y, c.expectedNormal.y) << c.what;
        EXPECT_FLOAT_EQ(body->get_Position().x, c.expectedAt.x) << c.what;
        EXPECT_FLOAT_EQ(body->get_Position().y, c.expectedAt.y) << c.what;
    }

    // A bounce off the floor reflects and damps the fall.
    PhysObject* faller = Body(Vector2(132, 85), Vector2(0, 100));
    faller->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(faller->Velocity.y, -50.0f);
}

TEST_F(BodyPhysics, TargetsAndPrisonsPassWhatTheyDoNotHold)
{
    LevelObject* ghostBlock = Block(Rect(100, 100, 64, 64));
    ghostBlock->IsSolidObject = false;
    PhysObject* target = Body(Vector2(132, 90), Vector2(0, 0), LevelObjectKind::Target);
    target->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(target->get_Position().y, 90.0f) << "a target passes a block that is not solid";
    ghostBlock->IsSolidObject = true;
    target->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(target->get_Position().y, 84.0f);

    level->ListAllObjects->Clear();
    Block(Rect(100, 100, 64, 64), CollisionRules::Prison);
    PhysObject* free = Body(Vector2(132, 90));
    free->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(free->get_Position().y, 90.0f);
    PhysObject* held = Body(Vector2(132, 90));
    held->Captured = true;
    held->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(held->get_Position().y, 84.0f);
}

TEST_F(BodyPhysics, ASpringLaunchesOnlyOnTheFirstStepOfAContact)
{
    auto* spring = reinterpret_cast<Game::Spring*>(Managed::NewObject(Managed::ClassOf<Game::Spring>()));
    Game::Spring::Construct(spring);
    spring->BoundingRect = Rect(0, 0, 64, 64);
    spring->set_Position(Vector2(132, 132));
    spring->Velocity = Vector2(0, 0);
    level->ListAllObjects->Add(spring);

    PhysObject* body = Body(Vector2(132, 88), Vector2(0, 100));
    body->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(body->Velocity.y, -110.0f);
    EXPECT_FLOAT_EQ(spring->ResetTimer, 1.0f);
    // The launch leaves the body resting on the spring's edge, which is no overlap.
    EXPECT_FALSE(body->IsInCustomCollisionList(spring));

    // A body that meets the spring from the side is not launched but keeps the spring listed, and
    // reaching the top while the overlap lasts does not launch it either.
    spring->ResetTimer = 0.0f;
    PhysObject* side = Body(Vector2(87, 120), Vector2(0, 100));
    side->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(side->Velocity.y, 100.0f);
    EXPECT_TRUE(side->IsInCustomCollisionList(spring));
    side->set_Position(Vector2(132, 88));
    side->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(side->Velocity.y, 100.0f);
    EXPECT_FLOAT_EQ(spring->ResetTimer, 0.0f);
    EXPECT_TRUE(side->IsInCustomCollisionList(spring));

    // Once it has left, the next landing launches again.
    side->set_Position(Vector2(132, 0));
    side->HandleCollisions(level, 0.0f);
    EXPECT_FALSE(side->IsInCustomCollisionList(spring));
    side->set_Position(Vector2(132, 88));
    side->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(side->Velocity.y, -110.0f);
}

TEST_F(BodyPhysics, CritterRulesOfDrumsSpikesAndStopBlocks)
{
    // A still critter landing on a drum slides off to the right.
    Block(Rect(100, 100, 64, 64), CollisionRules::Oildrum, LevelObjectKind::Oildrum);
    auto* critter = Body<Game::Critter>(Vector2(132, 88), Vector2(0, 100), LevelObjectKind::Critter);
    Game::MKIngame::LevelCurrent = level;
    Game::ParticleManager* particles = Game::ParticleManager::New();
    Game::MKMain::ParticleManager = particles;
    critter->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(critter->Velocity.x, 128.0f);
    EXPECT_LT(critter->Velocity.y, 0.0f);
    // The drum sprays oil above itself, and the critter it oiled drips.
    ASSERT_EQ(particles->ParticleEmitterList->Count(), 2);
    EXPECT_TRUE(critter->IsOiled);
    EXPECT_EQ((*particles->ParticleEmitterList)[0], critter->OilEmitter);
    EXPECT_EQ((*particles->ParticleEmitterList)[1]->ePosition, Vector2(132, 68));
    Game::MKMain::ParticleManager = nullptr;
    Game::MKIngame::LevelCurrent = nullptr;

    // Spikes: only an airborne critter falling with a wide overlap is hurt.
    level->ListAllObjects->Clear();
    Block(Rect(100, 100, 64, 64), CollisionRules::Spikes, LevelObjectKind::Spikes);

    struct SpikeCase
    {
        Vector2 at;
        bool grounded;
        bool hurt;
    };

    const SpikeCase spikes[] = {
        {Vector2(132, 88), false, true},
        {Vector2(132, 88), true, false},
        // Horizontal overlap of 8 on a shallow landing.
        {Vector2(92, 90), false, false},
    };
    for (const SpikeCase& c : spikes)
    {
        auto* victim = Body<Game::Critter>(c.at, Vector2(0, 100), LevelObjectKind::Critter);
        victim->isGrounded = c.grounded;
        victim->IsDecoyCritter = true;
        const float before = victim->Velocity.y;
        victim->HandleCollisions(level, 0.0f);
        // Spikes never push: a contact only marks the critter or raises the hazard event.
        EXPECT_FLOAT_EQ(victim->Velocity.y, before);
        EXPECT_EQ(victim->NavigatingSpikes, !c.hurt) << c.at.x << " grounded " << c.grounded;
    }

    // A stop block turns back only a grounded critter walking at 64 in its direction; zero counts as
    // rightwards.
    struct StopCase
    {
        float originX;
        float vx;
        bool grounded;
        bool stopped;
    };

    const StopCase stops[] = {
        {1, 64, true, true},   {-1, -64, true, true}, {0, 64, true, true},
        {-1, 64, true, false}, {1, 64, false, false}, {1, 65, true, false},
    };
    for (const StopCase& c : stops)
    {
        level->ListAllObjects->Clear();
        LevelObject* stop = Block(Rect(100, 100, 64, 64), CollisionRules::StopBlock, LevelObjectKind::StopBlock);
        stop->set_Origin(Vector2(c.originX, 0));
        const float x = c.vx > 0 ? 87.0f : 177.0f;
        auto* walker = Body<Game::Critter>(Vector2(x, 132), Vector2(c.vx, 0), LevelObjectKind::Critter);
        walker->isGrounded = c.grounded;
        walker->HandleCollisions(level, 0.0f);
        EXPECT_EQ(walker->get_Position().x != x, c.stopped) << c.originX << " " << c.vx << " " << c.grounded;
    }
}

TEST_F(BodyPhysics, ACritterInsideAnElevatorIsRescuedOnce)
{
    Game::Ruleset* rules = Game::Ruleset::New();
    level->Ruleset = rules;
    level->RulesetType = Game::RulesetType::Singleplayer;
    LevelObject* lift = Block(Rect(100, 100, 128, 128), CollisionRules::Intangible, LevelObjectKind::Elevator);
    auto* critter = Body<Game::Critter>(Vector2(164, 164), Vector2(0, 0), LevelObjectKind::Critter);
    critter->HandleCollisions(level, 0.0f);
    critter->HandleCollisions(level, 0.0f);
    EXPECT_TRUE(critter->Captured);
    EXPECT_EQ(rules->get_Tracker_CrittersSaved(), 1);
    EXPECT_STREQ(Managed::ToUtf8(rules->strCrittersSaved).c_str(), "1");
    EXPECT_FLOAT_EQ(rules->sp_IconFadeTimer, 2.0f);
    ASSERT_NE(Game::MKHUD::PlusOneList, nullptr);
    ASSERT_EQ(Game::MKHUD::PlusOneList->Count(), 1);
    EXPECT_FLOAT_EQ((*Game::MKHUD::PlusOneList)[0]->Position.x, 164.0f);

    lift->Enabled = false;
    auto* second = Body<Game::Critter>(Vector2(164, 164), Vector2(0, 0), LevelObjectKind::Critter);
    second->HandleCollisions(level, 0.0f);
    EXPECT_FALSE(second->Captured) << "a disabled elevator rescues nothing";

    // Two players: the second player's elevator counts for player 2, any other only captures.
    level->RulesetType = Game::RulesetType::Multiplayer;
    lift->Enabled = true;
    lift->UniqueID = 7;
    level->MP_Elevator1 = 3;
    level->MP_Elevator2 = 7;
    auto* third = Body<Game::Critter>(Vector2(164, 164), Vector2(0, 0), LevelObjectKind::Critter);
    third->HandleCollisions(level, 0.0f);
    EXPECT_EQ(rules->p2saves, 1);
    EXPECT_EQ(rules->p1saves, 0);
    EXPECT_STREQ(Managed::ToUtf8(rules->Tracker_strP2Saves).c_str(), "1");
    EXPECT_FLOAT_EQ(rules->mp_P2IconFadeTimer, 2.0f);
    lift->UniqueID = 9;
    auto* fourth = Body<Game::Critter>(Vector2(164, 164), Vector2(0, 0), LevelObjectKind::Critter);
    fourth->HandleCollisions(level, 0.0f);
    EXPECT_TRUE(fourth->Captured);
    EXPECT_EQ(rules->p2saves, 1);
    EXPECT_EQ(Game::MKHUD::PlusOneList->Count(), 2);
}

TEST_F(BodyPhysics, BadValuesAreMendedAtThePointOfUse)
{
    // A spring rule on a block that is no spring acts as a solid.
    Block(Rect(100, 100, 64, 64), CollisionRules::Spring);
    PhysObject* body = Body(Vector2(132, 88), Vector2(0, 100));
    body->HandleCollisions(level, 0.0f);
    EXPECT_FLOAT_EQ(body->get_Position().y, 84.0f);
    EXPECT_FLOAT_EQ(body->Velocity.y, -50.0f);

    // A velocity that is not finite is dropped instead of poisoning every later contact.
    PhysObject* broken = Body(Vector2(132, 88), Vector2(std::numeric_limits<float>::quiet_NaN(), 0));
    broken->HandleCollisions(level, 0.0f);
    EXPECT_TRUE(std::isfinite(broken->get_Position().x));
    EXPECT_FLOAT_EQ(broken->get_Position().y, 84.0f);
}

TEST_F(BodyPhysics, ContactsAndHazardsRaiseTheCollisionEvent)
{
    LevelObject* block = Block(Rect(100, 100, 64, 64));
    PhysObject* body = Body(Vector2(132, 88), Vector2(0, 100));
    ContactListener* listener = Listen(body);
    body->HandleCollisions(level, 0.0f);
    EXPECT_EQ(listener->Calls, 1);
    EXPECT_EQ(listener->LastOther, block);
    EXPECT_EQ(listener->LastNormal.y, -1.0f);

    // A saw raises one hazard event with a zero normal per sample point inside its blade.
    level->ListAllObjects->Clear();
    auto* saw = reinterpret_cast<Game::Buzzsaw*>(Managed::NewObject(Managed::ClassOf<Game::Buzzsaw>()));
    Game::Buzzsaw::Construct(saw);
    Place(saw, Rect(100, 100, 96, 96), CollisionRules::Buzzsaw, LevelObjectKind::Buzzsaw);
    saw->Radius = 20.0f;
    saw->Scale = 1.0f;
    PhysObject* cut = Body(Vector2(148, 148));
    ContactListener* hurt = Listen(cut);
    cut->HandleCollisions(level, 0.0f);
    // The centre and the four edge middles lie 16 from the saw's centre, the corners about 22.6.
    EXPECT_EQ(hurt->Calls, 5);
    EXPECT_EQ(hurt->LastNormal.x, 0.0f);
    EXPECT_EQ(hurt->LastNormal.y, 0.0f);

    // A critter landing on spikes from the air is hurt once; standing on them is not.
    level->ListAllObjects->Clear();
    Block(Rect(100, 100, 64, 64), CollisionRules::Spikes, LevelObjectKind::Spikes);
    for (bool grounded : {false, true})
    {
        auto* critter = Body<Game::Critter>(Vector2(132, 88), Vector2(0, 100), LevelObjectKind::Critter);
        critter->isGrounded = grounded;
        critter->IsDecoyCritter = true;
        ContactListener* spiked = Listen(critter);
        critter->HandleCollisions(level, 0.0f);
        EXPECT_EQ(spiked->Calls, grounded ? 0 : 1);
    }
}

TEST(RulesetTrackers, WritersRebuildTextsAndCountOnlyRises)
{
    Game::Ruleset* rules = Game::Ruleset::New();
    rules->set_Tracker_CrittersSaved(12);
    EXPECT_STREQ(Managed::ToUtf8(rules->strCrittersSaved).c_str(), "12");
    rules->set_Tracker_CrittersSaved(3);
    EXPECT_EQ(rules->get_Tracker_CrittersSaved(), 3);
    EXPECT_STREQ(Managed::ToUtf8(rules->strCrittersSaved).c_str(), "3");
    rules->set_Tracker_P1Saves(4);
    rules->set_Tracker_P2Saves(5);
    EXPECT_STREQ(Managed::ToUtf8(rules->Tracker_strP1Saves).c_str(), "4");
    EXPECT_STREQ(Managed::ToUtf8(rules->Tracker_strP2Saves).c_str(), "5");
}
} // namespace

// Water pipes and zappers over real engine objects: the pipe's drops of the scene's fluid prefab,
// where they appear and their destruction with the level; the zapper's own beam material.
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/Fluids.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace SpriteBatchTesting;
using Game::MKIngame;

// Time in seconds that the stepped clock reports. Frame adds 1/60 to it, so the tests run without
// waiting and without depending on the machine's speed.
double g_Seconds = 0.0;
// Ids in the order their destruction was asked for. It lives at file scope because the recording
// lambda in SetUp captures nothing.
std::vector<InstanceID> g_Destroyed;

double SteppedClock(void*)
{
    return g_Seconds;
}

class PipesAndBeams : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        // The clock must be in place before the reset, so that the time manager starts counting
        // from the stepped zero and not from the real time.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        level = Game::Level::New();
        MKIngame::LevelCurrent = level;
        Game::GameEvents::Reset();
        g_Destroyed.clear();
        // The whole service table is kept for TearDown, and a copy with one entry replaced is
        // installed. While it is in place a delayed destroy is only logged, so a test can compare
        // ids and order.
        m_Services = GetPendingScriptServices();
        PendingScriptServices recording = m_Services;
        recording.destroyObjectDelayed = [](const InstanceID* id, float)
        {
            g_Destroyed.push_back(*id);
        };
        SetPendingScriptServices(recording);
    }

    void TearDown() override
    {
        // The kept services go back before the base fixture takes the scene down, so destroys
        // requested from there on no longer land in the log.
        SetPendingScriptServices(m_Services);
        Game::GameEvents::Reset();
        Game::Fluids::Instance = nullptr;
        MKIngame::LevelCurrent = nullptr;
        SpriteBatchScene::TearDown();
    }

    // A fluid holder in the scene, with a prefab unless told otherwise.
    void Holder(bool withPrefab)
    {
        Vorla::GameObject& holder = NewGameObjectWithComponents("Fluids", true, 0, "Transform", nullptr);
        Game::Fluids* fluids = AddScript<Game::Fluids>(holder);
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on without a prefab.
        ASSERT_EQ(Game::Fluids::Instance, fluids) << "Awake sets the instance";
        if (withPrefab)
        {
            Vorla::GameObject& prefab = NewGameObjectWithComponents("Metaball", true, 0, "Transform", nullptr);
            fluids->MetaballPrefab = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&prefab));
        }
    }

    // Makes a pipe and lists it in the level, but does not activate it. Activator 5 is the id that
    // Press must send to switch it; a pipe that should hear buttons also needs LegacyActivate.
    Game::WaterPipe* Pipe(VorlaEngine::Vector2 at, int32_t amount)
    {
        auto* pipe = static_cast<Game::WaterPipe*>(Game::NewLevelObject(Managed::ClassOf<Game::WaterPipe>()));
        pipe->position = at;
        pipe->Amount = amount;
        pipe->Activator = 5;
        level->ListAllObjects->Add(pipe);
        return pipe;
    }

    // Moves the clock on by a sixtieth of a second and then updates one object, in that order, so
    // the update sees the new frame's time. Any kind other than a water pipe is cast to a zapper,
    // so no third kind may be passed.
    void Frame(Game::LevelObject* obj)
    {
        g_Seconds += 1.0 / 60.0;
        GetTimeManager()->UpdateTime();
        if (obj->Kind == Game::LevelObjectKind::WaterPipe)
        {
            static_cast<Game::WaterPipe*>(obj)->Update(level);
        }
        else
        {
            static_cast<Game::Zapper*>(obj)->Update(level);
        }
    }

    // Sends a button-down event from a button that carries just an id. It reaches a pipe through
    // the event handlers, so a pipe that has not subscribed does not notice it.
    void Press(int32_t id)
    {
        auto* button = static_cast<Game::Button*>(Game::NewLevelObject(Managed::ClassOf<Game::Button>()));
        button->UniqueID = id;
        Game::GameEvents::RaiseButton(button, Game::ButtonAlert::Down);
    }

    // A pipe whose list has not been made yet counts as having no drops.
    int32_t Drops(Game::WaterPipe* pipe) const { return pipe->drops != nullptr ? pipe->drops->Count() : 0; }

    Game::Level* level = nullptr;
    PendingScriptServices m_Services;
};

TEST_F(PipesAndBeams, ASwitchedOnPipeBurstsTenTimesASecondAtItsScreenPoint)
{
    g_ScreenWidth = 2560;
    g_ScreenHeight = 1440;
    Holder(true);
    Game::WaterPipe* pipe = Pipe(VorlaEngine::Vector2(640, 100), 2);
    pipe->Enabled = false;
    pipe->LegacyActivate(level);
    // Thirty frames are half a second, long enough for several bursts if the pipe were on.
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        Frame(pipe);
    }
    EXPECT_EQ(Drops(pipe), 0) << "a switched-off pipe is dry";

    Press(5);
    ASSERT_TRUE(pipe->Enabled);
    Frame(pipe);
    ASSERT_EQ(Drops(pipe), 3) << "the first burst comes at once, Amount + 1 drops";
    for (int32_t k = 0; k < 3; ++k)
    {
        // At this screen size the pipe's point is doubled: 640 becomes 1280 and 100 becomes 200.
        auto* drop = static_cast<VorlaEngine::GameObject*>((*pipe->drops)[k]);
        EXPECT_EQ(drop->get_transform()->get_position(), VorlaEngine::Vector3(1280, 200, 32))
            << "both axes scale by the width";
    }
    // With the frame above this makes 60 frames, one second: ten bursts of three drops are 30. The
    // tolerance of three is one burst, which rounding in the summed frame times can move across
    // the end of the second.
    for (int32_t frame = 1; frame < 60; ++frame)
    {
        Frame(pipe);
    }
    EXPECT_NEAR(Drops(pipe), 30, 3) << "ten bursts a second";

    // The ids are taken before the pipe is taken down, because that empties its list. The
    // comparison below covers order too, and shows that no drop was destroyed earlier in the run.
    std::vector<InstanceID> made;
    for (int32_t k = 0; k < Drops(pipe); ++k)
    {
        made.push_back(GetScriptingObjectInstanceID(reinterpret_cast<ScriptingObjectPtr>((*pipe->drops)[k])));
    }
    pipe->Unsubcribe();
    EXPECT_EQ(g_Destroyed, made) << "taking the level down destroys every drop the pipe made";
    EXPECT_EQ(Drops(pipe), 0);
    // The pipe was on before this press, so finding it still on shows that the press did not reach
    // it.
    Press(5);
    EXPECT_TRUE(pipe->Enabled) << "a taken-down pipe no longer listens";
}

TEST_F(PipesAndBeams, APipeKeepsItsNewestDropsAndStaysDryWithoutAPrefab)
{
    Holder(true);
    Game::WaterPipe* pipe = Pipe(VorlaEngine::Vector2(100, 100), 50);
    pipe->Enabled = true;
    // A value set at run time past the editor's largest is cut to it.
    Frame(pipe);
    EXPECT_EQ(Drops(pipe), Game::WaterPipe::MaxAmount + 1);
    // One frame has already given a full burst, and the loop runs on until the list reaches its
    // limit.
    while (Drops(pipe) < Game::WaterPipe::kMaxDrops)
    {
        Frame(pipe);
    }
    auto* oldest = (*pipe->drops)[0];
    // The burst that filled the list may already have pushed out older drops. So the present
    // oldest is noted first and the log cleared after it, which makes the next id logged the one
    // to compare.
    const InstanceID oldestId = GetScriptingObjectInstanceID(reinterpret_cast<ScriptingObjectPtr>(oldest));
    g_Destroyed.clear();
    // Eight frames are about 0.13 s, longer than the 0.1 s between bursts, so at least one more
    // burst falls within them.
    for (int32_t frame = 0; frame < 8; ++frame)
    {
        Frame(pipe);
    }
    EXPECT_EQ(Drops(pipe), Game::WaterPipe::kMaxDrops);
    ASSERT_FALSE(g_Destroyed.empty());
    EXPECT_EQ(g_Destroyed.front(), oldestId) << "the oldest drop goes first";
    pipe->Unsubcribe();

    // Without the holder the second pipe has nowhere to take a prefab from. Its half second covers
    // about five bursts, yet the report must appear a single time.
    Game::Fluids::Instance = nullptr;
    Game::WaterPipe* dry = Pipe(VorlaEngine::Vector2(300, 100), 0);
    dry->Enabled = true;
    const std::string reports = CaptureReports(
        [&]
        {
            for (int32_t frame = 0; frame < 30; ++frame)
            {
                Frame(dry);
            }
        });
    EXPECT_EQ(Drops(dry), 0);
    size_t count = 0;
    for (size_t at = reports.find("no fluid prefab"); at != std::string::npos;
         at = reports.find("no fluid prefab", at + 1))
    {
        ++count;
    }
    EXPECT_EQ(count, 1u) << "a missing prefab is reported once";
}

TEST_F(PipesAndBeams, AZapperOwnsABeamMaterialCopyUntilTheLevelIsTakenDown)
{
    ASSERT_NE(Game::SpriteBatch2::Instance, nullptr);
    // The scene's configuration names no beam material of its own; any of its materials stands in.
    VorlaEngine::Material* shared = (*m_Materials)[0];
    Game::SpriteBatch2::Instance->ZapperMaterial = shared;
    auto* zapper = static_cast<Game::Zapper*>(Game::NewLevelObject(Managed::ClassOf<Game::Zapper>()));
    zapper->position = VorlaEngine::Vector2(400, 300);
    level->ListAllObjects->Add(zapper);
    zapper->LegacyActivate(level);
    Frame(zapper);
    ASSERT_NE(zapper->Child, nullptr);
    // The zapper was added first and has index 0, so the beam it made has index 1.
    EXPECT_EQ((*level->ListAllObjects)[1], zapper->Child) << "the beam joins the level's objects";
    ASSERT_NE(zapper->Material, nullptr);
    EXPECT_NE(zapper->Material, shared);
    // The id is read while the zapper still holds the copy, since taking it down clears the field.
    const InstanceID copy = GetScriptingObjectInstanceID(reinterpret_cast<ScriptingObjectPtr>(zapper->Material));
    // A second update must keep the same copy. If it made another, the id destroyed below would
    // differ; the shared material must not be in the log at all.
    Frame(zapper);
    zapper->Unsubcribe();
    EXPECT_EQ(g_Destroyed, std::vector<InstanceID>{copy});
    EXPECT_EQ(zapper->Material, nullptr);
}
} // namespace

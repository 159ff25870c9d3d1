// The fluid grid over a small screen area: the amount rule, falling, the boxed-in cell, and blocks
// closing and reopening cells.
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Time.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Game::FluidCell;
using Game::FluidManager;
using Game::MKIngame;
using Game::MKMain;
using VorlaEngine::Rect;

// The only time source of these tests: SetUp zeroes it and Step advances it, so no result depends
// on how fast the machine runs.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

class FluidGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager outlives a test and is created only when the slot is empty, so the clock,
        // limit and time are set again for each test.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        // Steps of up to ten seconds reach the grid unshortened.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        // Reset with g_Seconds already at zero, so the first Step measures exactly the seconds it
        // is given.
        GetTimeManager()->ResetTime(true);
        GetTimeManager()->UpdateTime();
        MKMain::GT = 1.0f;
        // Four columns and three rows of 16.
        MKMain::SCREENAREA = Rect(0, 0, 64, 48);
        level = Game::Level::New();
        // Initialize takes no arguments; it finds the blocks through this static level, so the
        // level must be set first.
        MKIngame::LevelCurrent = level;
    }

    void TearDown() override
    {
        MKIngame::LevelCurrent = nullptr;
        // Grid and cell list are static. Both are dropped here, since the test without a grid
        // expects a null cell and an empty list.
        FluidManager::FluidGrid = nullptr;
        FluidManager::get_FluidCellList()->Clear();
        MKMain::SCREENAREA = Rect(0, 0, 1280, 720);
    }

    template <class T>
    T* Block(Rect r)
    {
        // Sets only the bounding rectangle, which is what decides the covered cells. Blocks added
        // before Initialize close their cells from the start.
        auto* block = static_cast<T*>(Game::NewLevelObject(Managed::ClassOf<T>()));
        block->BoundingRect = r;
        level->ListAllObjects->Add(block);
        return block;
    }

    // The frame's own length, as the step saw it.
    float Step(double seconds)
    {
        // Returns the float delta rather than the double passed in, so expected amounts are worked
        // out from the same value the grid used.
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        FluidManager::UpdateTest();
        return VorlaEngine::Time::get_deltaTime();
    }

    // Column first, then row counted from the top: Cell(3, 2) is the bottom right one.
    FluidCell* Cell(int32_t x, int32_t y) const { return FluidManager::CellAt(x, y); }

    Game::Level* level = nullptr;
};

TEST_F(FluidGrid, AmountsBelowTheLeastEmptyAndAboveTheMostAreCut)
{
    FluidManager::Initialize();
    FluidCell* cell = Cell(1, 1);
    ASSERT_NE(cell, nullptr);

    struct Case
    {
        float written;
        float stored;
        bool flagsKept;
    };

    // The least amount itself is kept: 0.01 stays, while 0.005 becomes zero and also drops both
    // pressure flags. Cutting 25 to 20 leaves the flags alone.
    const Case cases[] = {{0.005f, 0.0f, false}, {0.01f, 0.01f, true}, {7.5f, 7.5f, true}, {25.0f, 20.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Set again for every case, because the first case clears them.
        cell->PressureFromLeft = true;
        cell->PressureFromRight = true;
        cell->set_Amount(c.written);
        EXPECT_EQ(cell->get_Amount(), c.stored);
        EXPECT_EQ(cell->PressureFromLeft, c.flagsKept);
        EXPECT_EQ(cell->PressureFromRight, c.flagsKept);
    }
}

TEST_F(FluidGrid, WithoutAGridTheStepDoesNothing)
{
    // Debugging is on so that the reporting path also has to cope with a missing grid.
    FluidManager::Debugging = true;
    Step(1.0 / 60.0);
    FluidManager::Debugging = false;
    EXPECT_EQ(FluidManager::get_FluidCellList()->Count(), 0);
    EXPECT_EQ(FluidManager::CellAt(0, 0), nullptr);
}

TEST_F(FluidGrid, WhileDebuggingTheStepReportsTheCellsUnderThePointer)
{
    FluidManager::Initialize();
    Cell(2, 1)->set_Amount(0.5f);
    Game::MKHUD::DebugLine(nullptr);
    Game::MKHUD::strDebugText = Game::MKHUD::strEmpty;
    // With cells of 16, the point (40, 20) lies in column 40 / 16 = 2 and row 20 / 16 = 1.
    MKMain::MousePoint = Game::Point(int32_t(40), int32_t(20));
    Step(1.0 / 60.0);
    EXPECT_TRUE(Managed::StringEquals(Game::MKHUD::strDebugText, Game::MKHUD::strEmpty)) << "silent unless debugging";

    FluidManager::Debugging = true;
    Step(1.0 / 60.0);
    // Switched off at once, as the flag is static and would carry over into later tests.
    FluidManager::Debugging = false;
    const std::string report = Managed::ToUtf8(Game::MKHUD::strDebugText);
    EXPECT_NE(report.find("Cell: 2, 1"), std::string::npos) << report;
    EXPECT_NE(report.find("Enabled: True"), std::string::npos);
    EXPECT_NE(report.find("Go right: "), std::string::npos);
    EXPECT_EQ(report.find("Cell: 1, 1"), std::string::npos) << "only the pointer's cell";
    Game::MKHUD::strDebugText = Game::MKHUD::strEmpty;
}

TEST_F(FluidGrid, FluidFallsAtItsSpeedAndDrainsOutOfTheBottom)
{
    FluidManager::Initialize();
    ASSERT_EQ(FluidManager::get_FluidCellList()->Count(), 12);
    EXPECT_EQ(Cell(3, 2)->DrawRect, Rect(48, 32, 16, 16));
    Cell(1, 0)->set_Amount(0.5f);
    Cell(1, 1)->set_Amount(0.5f);
    // The middle cell's speed is 900 x dt; it passes its whole content scaled by that speed's share of
    // the terminal speed.
    const float dt = Step(1.0 / 60.0);
    // At 1/60 s the speed is 15, so the flow is 0.5 * 48 * (15 / 160) / 60 = 0.0375 and the middle
    // cell keeps 0.4625. The top cell has no speed and adds nothing to it.
    const float flow = 0.5f * 48.0f * (900.0f * dt / 160.0f) * dt;
    EXPECT_NEAR(Cell(1, 1)->Velocity.y, 900.0f * dt, 0.01f);
    EXPECT_NEAR(Cell(1, 1)->get_Amount(), 0.5f - flow, 1e-4f);
    // The bottom cell, visited later in the same sweep, already drains part of what it received.
    const float drain = flow * 48.0f * (2.0f * 900.0f * dt / 160.0f) * dt;
    EXPECT_NEAR(Cell(1, 2)->get_Amount(), flow - drain, 1e-5f);
    EXPECT_LE(Cell(1, 1)->AmountLastTransferred, 0.5f) << "never more than the cell holds";
    EXPECT_EQ(Cell(1, 0)->Velocity.y, 0.0f) << "the top row builds no speed";
}

TEST_F(FluidGrid, AFullCellBoxedInOnASolidFloorPushesNothingUp)
{
    // The floor closes the whole bottom row and the two side blocks close (0, 1) and (2, 1),
    // leaving (1, 0) above as the only way out of (1, 1).
    Block<Game::LevelSolidObject>(Rect(0, 32, 64, 16));
    Block<Game::LevelSolidObject>(Rect(0, 16, 16, 16));
    Block<Game::LevelSolidObject>(Rect(32, 16, 16, 16));
    FluidManager::Initialize();
    FluidCell* cell = Cell(1, 1);
    ASSERT_TRUE(cell->Enabled);
    EXPECT_FALSE(Cell(1, 2)->Enabled);
    EXPECT_TRUE(cell->get_BlockedBottom() && cell->get_BlockedLeft() && cell->get_BlockedRight());
    EXPECT_EQ(cell->get_PressureD(), 100.0f);
    // Exactly 1.0 is a full cell with no excess, so drying is the only loss: 0.25 / 60, about
    // 0.0042.
    cell->set_Amount(1.0f);
    // With nothing above and an empty (closed) cell below, the lone cell also dries a little.
    float dt = Step(1.0 / 60.0);
    EXPECT_NEAR(cell->get_Amount(), 1.0f - 0.25f * dt, 1e-5f);
    EXPECT_EQ(cell->AmountLastTransferred, 0.0f) << "its transfer is its excess, none";
    EXPECT_EQ(Cell(1, 0)->get_Amount(), 0.0f);
    EXPECT_EQ(Cell(0, 1)->get_Amount(), 0.0f);

    cell->set_Amount(3.0f);
    dt = Step(1.0 / 60.0);
    // Drying comes first and the excess over 1.0 is then pushed: (2 - 0.0042) * 48 / 60, about
    // 1.597.
    EXPECT_NEAR(Cell(1, 0)->get_Amount(), (2.0f - 0.25f * dt) * 48.0f * dt, 1e-4f) << "a surplus is pushed up";
    // Whatever leaves the lower cell arrives above, so the two together lose only the one step's
    // drying.
    EXPECT_NEAR(Cell(1, 0)->get_Amount() + cell->get_Amount(), 3.0f - 0.25f * dt, 1e-4f);
}

TEST_F(FluidGrid, BlocksThatOpenReopenTheirCellsAndThoseThatCloseEmptyThem)
{
    // The wall covers columns 0 and 1 in all three rows and the gate only (2, 0), so (3, 0) stays
    // open throughout.
    Game::LevelBreakableObject* wall = Block<Game::LevelBreakableObject>(Rect(0, 0, 32, 48));
    wall->CollisionRules = Game::CollisionRules::Solid;
    Game::LevelColoredObject* gate = Block<Game::LevelColoredObject>(Rect(32, 0, 16, 16));
    FluidManager::Initialize();
    EXPECT_FALSE(Cell(0, 0)->Enabled);
    EXPECT_FALSE(Cell(1, 2)->Enabled);
    EXPECT_FALSE(Cell(2, 0)->Enabled) << "a switched-on coloured block closes";
    EXPECT_TRUE(Cell(3, 0)->Enabled);

    wall->CollisionRules = Game::CollisionRules::Intangible;
    gate->Enabled = false;
    Cell(3, 0)->set_Amount(2.0f);
    // Called directly instead of through Step, so no time passes and amounts can be compared
    // exactly.
    FluidManager::UpdatePermissibleFluidCells();
    EXPECT_TRUE(Cell(0, 0)->Enabled) << "a broken wall reopens its cells";
    EXPECT_TRUE(Cell(2, 0)->Enabled);

    gate->Enabled = true;
    // Filled while the cell is still open, as the gate's change reaches it only with the next
    // refresh; that refresh then has fluid and a flag to discard.
    Cell(2, 0)->set_Amount(4.0f);
    Cell(2, 0)->PressureFromLeft = true;
    FluidManager::UpdatePermissibleFluidCells();
    EXPECT_FALSE(Cell(2, 0)->Enabled);
    EXPECT_EQ(Cell(2, 0)->get_Amount(), 0.0f) << "the fluid of a closed cell is lost";
    EXPECT_FALSE(Cell(2, 0)->PressureFromLeft);
    // An open cell keeps its fluid through both refreshes.
    EXPECT_EQ(Cell(3, 0)->get_Amount(), 2.0f);
}
} // namespace

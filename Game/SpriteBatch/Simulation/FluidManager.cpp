/*
 * Simulates liquid on a grid of square cells laid over the screen area. The same cells sit in two
 * containers: FluidGrid finds neighbours by position, while the list, re-sorted by amount, sets
 * the visiting order. Initialize must build both before anything flows;
 * UpdatePermissibleFluidCells then opens and closes cells to match the level's blocks. UpdateTest
 * visits the cells one by one, moving liquid down if it can, otherwise sideways, and up when both
 * sides are shut. Amounts and pressure flags change in place, so each visit sees the results of
 * earlier ones.
 */
#include "Game/SpriteBatch/Simulation/FluidManager.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <string>

namespace Game
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

bool FluidManager::Debugging = false;
Managed::ArrayOf<FluidCell*>* FluidManager::FluidGrid = nullptr;
// Side of a cell in pixels. The existing grid keeps its cell size and dimensions until Initialize
// runs again.
int32_t FluidManager::GridSize = 16;
float FluidManager::Gravity = 1.0f;
Managed::List<FluidCell*>* FluidManager::FluidCellList = nullptr;
int32_t FluidManager::xx = 0;
int32_t FluidManager::yy = 0;
Vector2 FluidManager::velocityInherit;
// Share of the transfer amount moved per second, reached in a fall only at VelocityTerminal.
float FluidManager::FillRate = 48.0f;
float FluidManager::VelocityTerminal = 160.0f;
// The y axis points down, so a larger row number is lower on the screen.
Vector2 FluidManager::vecDown = Vector2(0, 1);
bool FluidManager::isSweeping = false;
// Left by the last visited cell that got as far as the drop test, so it does not describe the
// whole grid.
bool FluidManager::bCouldntDrop = false;

namespace
{
// The grid's size as of the last Initialize; the screen area may change afterwards.
int32_t s_Columns = 0;
int32_t s_Rows = 0;

// A solid, an unbroken breakable or a switched-on coloured block whose rectangle holds the cell.
bool Covers(const LevelObject* block, const FluidCell* cell, bool breakableMustBeSolid)
{
    bool closes = false;
    switch (block->Kind)
    {
        case LevelObjectKind::LevelSolidObject:
            closes = true;
            break;
        case LevelObjectKind::LevelBreakableObject:
            // Initialize passes false and closes cells under a breakable whatever its collision
            // rules; the later updates pass true and close them only while it is Solid.
            closes = !breakableMustBeSolid || block->CollisionRules == CollisionRules::Solid;
            break;
        case LevelObjectKind::LevelColoredObject:
            closes = block->Enabled;
            break;
        default:
            break;
    }
    return closes && Extensions::MyExtensions::Contains2(block->BoundingRect, cell->DrawRect);
}

// Scans the object list for one cell and stops at the first cover. Callers do this for the whole
// grid, so the cost is cells times objects: 1280 by 720 pixels at size 16 already means 3600
// scans. Without a level nothing is covered.
bool Covered(const FluidCell* cell, bool breakableMustBeSolid)
{
    Level* level = MKIngame::LevelCurrent;
    if (level == nullptr || level->ListAllObjects == nullptr)
    {
        return false;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && Covers(obj, cell, breakableMustBeSolid))
        {
            return true;
        }
    }
    return false;
}

const char* YesNo(bool value)
{
    return value ? "True" : "False";
}
} // namespace

// The cell starts at the grid's corner; Initialize gives it its place. AmountMax of 1 is the level
// above which liquid counts as surplus.
FluidCell* FluidCell::New(bool enb)
{
    auto* cell = reinterpret_cast<FluidCell*>(Managed::NewObject(Managed::ClassOf<FluidCell>()));
    if (cell == nullptr)
    {
        return nullptr;
    }
    cell->Enabled = enb;
    cell->AmountMax = 1.0f;
    cell->Density = 1.0f;
    const float size = float(FluidManager::GridSize);
    cell->DrawRect = Rect(0, 0, size, size);
    return cell;
}

// Small and negative values both become zero, and an emptied cell also forgets its side pressure
// so that liquid can enter and spread afresh. Anything over kMostAmount is dropped. Code that
// writes amount directly skips these rules.
void FluidCell::set_Amount(float value)
{
    if (value < kLeastAmount)
    {
        amount = 0.0f;
        PressureFromLeft = false;
        PressureFromRight = false;
        return;
    }
    amount = std::min(value, kMostAmount);
}

// With AmountMax 1, an amount of 1.5 gives 0.5 and an amount of 0.6 gives 0.
float FluidCell::get_AmountExcess() const
{
    return std::clamp(amount - AmountMax, 0.0f, 9999.0f);
}

// Below the last row there is no cell and so no floor, which lets liquid drain out. An open cell
// acts as floor only once it is filled and pressed from both sides, that is, when it can't spread
// any further.
bool FluidCell::get_BlockedBottom() const
{
    const FluidCell* below = FluidManager::CellAt(x, y + 1);
    if (below == nullptr)
    {
        return false;
    }
    return !below->Enabled || (below->get_Filled() && below->PressureFromLeft && below->PressureFromRight);
}

// The grid's edge is not reported as blocked, so callers must check for a missing neighbour
// themselves.
bool FluidCell::get_BlockedLeft() const
{
    const FluidCell* left = FluidManager::CellAt(x - 1, y);
    return left != nullptr && !left->Enabled;
}

bool FluidCell::get_BlockedRight() const
{
    const FluidCell* right = FluidManager::CellAt(x + 1, y);
    return right != nullptr && !right->Enabled;
}

bool FluidCell::get_Blocked() const
{
    return get_BlockedBottom() && get_BlockedLeft() && get_BlockedRight();
}

// A cell that can fall offers its surplus or 1, whichever is larger, but no more than it holds: 3
// offers 2, 1.5 offers 1, 0.4 offers 0.4. On a blocked bottom only the surplus moves, so 3 offers
// 2 and 0.8 offers nothing, which leaves a resting layer. The result is also stored in
// AmountLastTransferred.
float FluidCell::get_TransferAmount()
{
    AmountLastTransferred =
        get_BlockedBottom() ? get_AmountExcess() : std::clamp(std::max(1.0f, get_AmountExcess()), 0.0f, amount);
    return AmountLastTransferred;
}

namespace
{
float PressureFrom(const FluidCell* self, const FluidCell* neighbour)
{
    if (neighbour == nullptr)
    {
        return 0.0f;
    }
    // A closed neighbour counts as a fixed 100 whatever it holds, and the grid's edge as 0. The
    // density is that of the asking cell, not the neighbour's.
    return neighbour->Enabled ? neighbour->amount * self->Density : 100.0f;
}
} // namespace

float FluidCell::get_PressureU() const
{
    return PressureFrom(this, FluidManager::CellAt(x, y - 1));
}

float FluidCell::get_PressureD() const
{
    return PressureFrom(this, FluidManager::CellAt(x, y + 1));
}

float FluidCell::get_PressureL() const
{
    return PressureFrom(this, FluidManager::CellAt(x - 1, y));
}

float FluidCell::get_PressureR() const
{
    return PressureFrom(this, FluidManager::CellAt(x + 1, y));
}

Color FluidCell::get_Color() const
{
    // The limits rise, so the first match decides: 4.5 fails the tests up to 4 and gets the yellow
    // of the band below 5.
    if (amount < 1.0f)
    {
        return Color(1, 0, 1, 1);
    }
    if (amount < 2.0f)
    {
        return Color(1, 0.5f, 0.5f, 1);
    }
    if (amount < 3.0f)
    {
        return Color(0, 0, 1, 1);
    }
    if (amount < 4.0f)
    {
        return Color(0, 1, 0, 1);
    }
    if (amount < 5.0f)
    {
        return Color(1, 0.92f, 0.016f, 1);
    }
    if (amount < 6.0f)
    {
        return Color(1, 0.5f, 0, 1);
    }
    if (amount < 10.0f)
    {
        return Color(1, 0, 0, 1);
    }
    if (amount < 20.0f)
    {
        return Color(0.5f, 0.5f, 0.5f, 1);
    }
    return Color(0, 0, 0, 1);
}

Managed::List<FluidCell*>* FluidManager::get_FluidCellList()
{
    if (FluidCellList == nullptr)
    {
        FluidCellList = Managed::NewList<FluidCell*>();
    }
    return FluidCellList;
}

int32_t FluidManager::get_Xsize()
{
    // A partial cell at the edge is cut off: a width of 1000 at size 16 gives 62 columns. A size
    // of zero or less gives no cells instead of a division by zero.
    return GridSize > 0 ? int32_t(MKMain::SCREENAREA.width() / float(GridSize)) : 0;
}

int32_t FluidManager::get_Ysize()
{
    return GridSize > 0 ? int32_t(MKMain::SCREENAREA.height() / float(GridSize)) : 0;
}

// Returns null outside the grid and before it is built, so neighbour lookups need no bounds check
// of their own. Cells are stored column by column: with 45 rows, (2, 3) is entry 93.
FluidCell* FluidManager::CellAt(int32_t x, int32_t y)
{
    if (FluidGrid == nullptr || x < 0 || y < 0 || x >= s_Columns || y >= s_Rows)
    {
        return nullptr;
    }
    return (*FluidGrid)[x * s_Rows + y];
}

void FluidManager::Initialize()
{
    Managed::List<FluidCell*>* cells = get_FluidCellList();
    cells->Clear();
    const int32_t columns = std::max(0, get_Xsize());
    const int32_t rows = std::max(0, get_Ysize());
    FluidGrid = reinterpret_cast<Managed::ArrayOf<FluidCell*>*>(
        Managed::NewArray(Managed::ClassOf<FluidCell>(), columns * rows));
    // If the array could not be made, both sizes become 0, which keeps CellAt and the loops away
    // from it.
    s_Columns = FluidGrid != nullptr ? columns : 0;
    s_Rows = FluidGrid != nullptr ? rows : 0;
    const float size = float(GridSize);
    for (int32_t y = 0; y < s_Rows; ++y)
    {
        for (int32_t x = 0; x < s_Columns; ++x)
        {
            FluidCell* cell = FluidCell::New(true);
            if (cell == nullptr)
            {
                // The grid slot is left unfilled and the cell is not listed, so the list holds no
                // null while CellAt may return one.
                continue;
            }
            cell->x = x;
            cell->y = y;
            cell->DrawRect = Rect(float(x) * size, float(y) * size, size, size);
            (*FluidGrid)[x * s_Rows + y] = cell;
            cells->Add(cell);
        }
    }
    // Closing is a second pass over the finished cells, each of which was created open.
    for (int32_t k = 0; k < cells->Count(); ++k)
    {
        FluidCell* cell = (*cells)[k];
        if (Covered(cell, false))
        {
            cell->Enabled = false;
        }
    }
}

void FluidManager::UpdatePermissibleFluidCells()
{
    if (MKIngame::LevelCurrent == nullptr || FluidGrid == nullptr)
    {
        return;
    }
    for (int32_t y = 0; y < s_Rows; ++y)
    {
        for (int32_t x = 0; x < s_Columns; ++x)
        {
            FluidCell* cell = CellAt(x, y);
            if (cell == nullptr)
            {
                continue;
            }
            // Opened first and closed again if covered, so a cell whose block has gone or been
            // switched off reopens without any record of the change.
            cell->Enabled = true;
            if (Covered(cell, true))
            {
                // The fluid of a newly closed cell is lost.
                cell->Enabled = false;
                cell->PressureFromLeft = false;
                cell->PressureFromRight = false;
                cell->amount = 0.0f;
            }
        }
    }
}

void FluidManager::UpdateTest()
{
    Managed::List<FluidCell*>* cells = get_FluidCellList();
    // Guards the address of the first element and skips a pointless sort.
    if (cells->Count() > 1)
    {
        FluidCell** first = &(*cells)[0];
        // Fullest first, so full cells pass liquid on before emptier ones are visited. The order
        // is fixed for the frame even though amounts change during it, and cells with equal
        // amounts come in no particular order. The grid's own order is untouched.
        std::sort(first, first + cells->Count(),
                  [](const FluidCell* a, const FluidCell* b) { return a->amount > b->amount; });
    }
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    for (int32_t k = 0; k < cells->Count(); ++k)
    {
        Visit((*cells)[k], step);
    }
    if (Debugging && FluidGrid != nullptr)
    {
        DebugReport();
    }
}

// Writes to neighbours at once, so liquid handed to a cell later in the order can move again in
// the same frame.
void FluidManager::Visit(FluidCell* cell, float step)
{
    FluidCell* above = CellAt(cell->x, cell->y - 1);
    FluidCell* below = CellAt(cell->x, cell->y + 1);
    // A loose drop with nothing above it and an empty cell below dries up.
    if (cell->amount > 0.0f && above != nullptr && above->amount <= 0.0f && below != nullptr && below->amount == 0.0f)
    {
        cell->set_Amount(cell->amount - 0.25f * step);
    }
    if (!cell->Enabled)
    {
        return;
    }
    if (cell->amount == 0.0f)
    {
        cell->Velocity = Vector2();
        return;
    }
    if (above != nullptr)
    {
        if (cell->get_BlockedBottom())
        {
            cell->Velocity = Vector2();
        }
        else
        {
            // Built from the velocity of the cell above, not from the cell's own, so speed builds
            // up down a falling column. At a step of 1/60 each row adds 15: under a resting cell
            // the first gets 15, the next 30, up to the limit of 160. Cells in the top row keep
            // the velocity they have.
            cell->Velocity = above->Velocity + vecDown * (900.0f * step);
            if (cell->Velocity.magnitude() > VelocityTerminal)
            {
                cell->Velocity = cell->Velocity.normalized() * VelocityTerminal;
            }
        }
    }
    const float transfer = cell->get_TransferAmount();
    // Falling liquid moves in proportion to its speed: transfer 1 at half the terminal velocity
    // with a step of 0.01 gives 1 * 48 * 0.5 * 0.01 = 0.24.
    const float flow = transfer * FillRate * (cell->Velocity.y / VelocityTerminal) * step;
    // In the bottom row the liquid leaves the grid and no cell receives it.
    if (below == nullptr)
    {
        cell->set_Amount(cell->amount - flow);
        return;
    }
    if (!cell->get_BlockedBottom())
    {
        below->set_Amount(below->amount + flow);
        cell->set_Amount(cell->amount - flow);
        bCouldntDrop = false;
        return;
    }
    bCouldntDrop = true;

    // Sideways flow ignores velocity, which is zero on a blocked bottom when there is a cell
    // above. The transfer is only the surplus here: amount 3 with a step of 0.01 moves 2 * 48 *
    // 0.01 = 0.96.
    const float side = transfer * FillRate * step;
    FluidCell* left = CellAt(cell->x - 1, cell->y);
    FluidCell* right = CellAt(cell->x + 1, cell->y);
    cell->goLeft = left != nullptr && !cell->PressureFromLeft && !cell->get_BlockedLeft();
    // A cell that can't go left tells its right neighbour that pressure comes from there, so the
    // neighbour won't send liquid back. The mark travels along the row from a wall, and a filled
    // cell marked from both sides becomes floor for the one above.
    if (!cell->goLeft && right != nullptr)
    {
        right->PressureFromLeft = true;
    }
    cell->goRight = right != nullptr && !cell->PressureFromRight && !cell->get_BlockedRight();
    if (!cell->goRight && left != nullptr)
    {
        left->PressureFromRight = true;
    }
    if (cell->goRight && !cell->goLeft)
    {
        right->set_Amount(right->amount + side);
        cell->set_Amount(cell->amount - side);
    }
    else if (cell->goLeft && !cell->goRight)
    {
        left->set_Amount(left->amount + side);
        cell->set_Amount(cell->amount - side);
    }
    else if (cell->goLeft && cell->goRight)
    {
        left->set_Amount(left->amount + side * 0.5f);
        right->set_Amount(right->amount + side * 0.5f);
        cell->set_Amount(cell->amount - side);
        // Both neighbours are marked as pressed from this side, so their next visits push the
        // liquid onward and not back here.
        left->PressureFromRight = true;
        right->PressureFromLeft = true;
    }
    else if (above != nullptr && above->Enabled)
    {
        // Boxed in on both sides: pressure pushes the surplus up.
        above->set_Amount(above->amount + side);
        cell->set_Amount(cell->amount - side);
    }
}

void FluidManager::DebugReport()
{
    const Point pointer = MKMain::MousePoint;
    auto line = [](const std::string& text)
    {
        MKHUD::DebugLine(Managed::NewString(text.c_str()));
    };
    // Runs after the frame's visits, so it shows their results. Calling the getter also makes sure
    // the list exists before the field is used directly below.
    for (int32_t k = 0; k < get_FluidCellList()->Count(); ++k)
    {
        FluidCell* cell = (*FluidCellList)[k];
        if (!Extensions::MyExtensions::Contains2(cell->DrawRect, pointer))
        {
            continue;
        }
        line("Cell: " + std::to_string(cell->x) + ", " + std::to_string(cell->y));
        line(std::string("Enabled: ") + YesNo(cell->Enabled));
        line("Amount: " + std::to_string(cell->amount));
        line("Velocity: " + std::to_string(cell->Velocity.x) + ", " + std::to_string(cell->Velocity.y));
        line(std::string("Pressure from left: ") + YesNo(cell->PressureFromLeft));
        line(std::string("Pressure from right: ") + YesNo(cell->PressureFromRight));
        line(std::string("Blocked left: ") + YesNo(cell->get_BlockedLeft()));
        line(std::string("Blocked right: ") + YesNo(cell->get_BlockedRight()));
        line(std::string("Blocked bottom: ") + YesNo(cell->get_BlockedBottom()));
        line(std::string("Go left: ") + YesNo(cell->goLeft));
        line(std::string("Go right: ") + YesNo(cell->goRight));
    }
}

namespace
{
// The amount is registered as private although the C++ code here reads and writes it directly.
Managed::Class* const s_FluidCell = Managed::ClassBuilder<FluidCell>(kGameImage, "Game", "FluidCell")
                                        .Field<&FluidCell::x>("x")
                                        .Field<&FluidCell::y>("y")
                                        .Field<&FluidCell::Enabled>("Enabled")
                                        .Field<&FluidCell::AmountMax>("AmountMax")
                                        .Field<&FluidCell::amount>("amount", Managed::kFieldPrivate)
                                        .Field<&FluidCell::Velocity>("Velocity")
                                        .Field<&FluidCell::DontModifyVelocity>("DontModifyVelocity")
                                        .Field<&FluidCell::DrawRect>("DrawRect")
                                        .Field<&FluidCell::PressureFromLeft>("PressureFromLeft")
                                        .Field<&FluidCell::PressureFromRight>("PressureFromRight")
                                        .Field<&FluidCell::goLeft>("goLeft")
                                        .Field<&FluidCell::goRight>("goRight")
                                        .Field<&FluidCell::AmountLastTransferred>("AmountLastTransferred")
                                        .Field<&FluidCell::Density>("Density")
                                        .Register();
} // namespace
} // namespace Game

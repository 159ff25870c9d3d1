#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

// A cellular fluid model over the screen area: cells of GridSize design pixels hold fluid (1 is a
// full cell, up to 20 under pressure) that falls at a speed building down a column, spreads sideways
// when it cannot fall and is pushed up when boxed in. Cells under solid blocks are closed. Play never
// builds the grid; the per-frame step then only sorts an empty list.
namespace Game
{
struct FluidCell : Managed::Object
{
    // Below this an amount is emptied; above kMostAmount it is cut.
    static constexpr float kLeastAmount = 0.01f;
    static constexpr float kMostAmount = 20.0f;

    int32_t x;
    int32_t y;
    // Can hold fluid; false where a solid block covers the cell.
    bool Enabled;
    float AmountMax;
    // 0, or within [kLeastAmount, kMostAmount]; written through set_Amount.
    float amount;
    // Falling velocity, design pixels a second.
    VorlaEngine::Vector2 Velocity;
    bool DontModifyVelocity;
    VorlaEngine::Rect DrawRect;
    // A neighbour on that side could not pass its fluid on; this cell must not flow towards it.
    bool PressureFromLeft;
    bool PressureFromRight;
    bool goLeft;
    bool goRight;
    float AmountLastTransferred;
    float Density;

    static FluidCell* New(bool enb);

    bool get_Filled() const { return amount >= AmountMax; }

    float get_Amount() const { return amount; }

    // Empties (clearing the pressure flags) below kLeastAmount and cuts at kMostAmount.
    void set_Amount(float value);
    float get_AmountExcess() const;
    // False in the bottom row, where fluid drains out of the grid.
    bool get_BlockedBottom() const;
    bool get_BlockedLeft() const;
    bool get_BlockedRight() const;
    bool get_Blocked() const;
    // The excess when blocked below, else at least one cell's worth but never more than the cell
    // holds; kept in AmountLastTransferred.
    float get_TransferAmount();
    // 0 past the grid's edge, 100 against a closed cell, else the neighbour's amount times Density.
    float get_PressureU() const;
    float get_PressureD() const;
    float get_PressureL() const;
    float get_PressureR() const;
    // A debugging colour by amount.
    VorlaEngine::Color get_Color() const;

    void Transfer(int32_t, int32_t) {}
};

struct FluidManager
{
    // Developer switch: the frame skips the simulation and the step prints the pointer's cells.
    static bool Debugging;
    // Column-major: cell (x, y) at x * Ysize + y; none until Initialize.
    static Managed::ArrayOf<FluidCell*>* FluidGrid;
    static int32_t GridSize;
    static float Gravity;
    // Every cell, in the order the step visits them.
    static Managed::List<FluidCell*>* FluidCellList;
    static int32_t xx;
    static int32_t yy;
    static VorlaEngine::Vector2 velocityInherit;
    static float FillRate;
    static float VelocityTerminal;
    static VorlaEngine::Vector2 vecDown;
    static bool isSweeping;
    static bool bCouldntDrop;

    static Managed::List<FluidCell*>* get_FluidCellList();
    static int32_t get_Xsize();
    static int32_t get_Ysize();
    // The cell at (x, y), or none outside the grid or before Initialize.
    static FluidCell* CellAt(int32_t x, int32_t y);

    // Builds the grid over the screen area, closing the cells that blocks cover.
    static void Initialize();
    // Reopens every cell and closes (and empties) those under blocks again.
    static void UpdatePermissibleFluidCells();
    // One frame of the model, then the debugging report while Debugging is set.
    static void UpdateTest();

    static bool SomethingBelow(const FluidCell* cell) { return cell->y < get_Ysize() - 1; }

    static bool SomethingRight(const FluidCell* cell) { return cell->x < get_Xsize() - 1; }

    static bool SomethingLeft(const FluidCell* cell) { return cell->x > 0; }

private:
    static void Visit(FluidCell* cell, float step);
    static void DebugReport();
};
} // namespace Game

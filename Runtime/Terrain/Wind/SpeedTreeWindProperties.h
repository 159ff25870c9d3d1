#pragma once

// The tree shaders' wind properties: "_WindEnabled" and fifteen vectors, laid out in a renderer's
// property block and filled each frame from a tree's wind entry and its own animation clocks. Tree
// meshes get all fifteen vectors (61 floats); billboards get "_ST_WindVector", "_ST_WindGlobal" and
// "_ST_WindBranchAdherences" (13 floats), whose global clock is always 0.
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

class MaterialPropertyBlock;
struct FastPropertyName;

constexpr int kFullWindBlockFloats = 1 + 4 * kWindVectorCount;
constexpr int kBillboardWindBlockFloats = 1 + 4 * 3;

// Registers the wind manager's start-up and shut-down pair; runs once at
// program start.
void RegisterWindPropertyNames();
// The id of "_WindEnabled".
FastPropertyName GetWindEnabledPropertyName();
// The id of the vector property in SpeedTreeWindVector order.
FastPropertyName GetWindVectorPropertyName(SpeedTreeWindVector vector);

// Clears the block and adds "_WindEnabled" (0) and the layout's vectors (zeros).
void SetupWindPropertyBlock(MaterialPropertyBlock& block, bool billboard);
// Fills a block for one tree and frame: the entry's values with the tree's clocks in the clock
// places, or zeros without an entry; the hash is recomputed. A block not laid out (or laid out for
// the other layout) is laid out first; a laid-out one is refilled in place.
void SetWindProperties(MaterialPropertyBlock& block, bool laidOut, bool billboard,
                       const SpeedTreeWindManager::WindData* entry, const TreeWindClocks& clocks);
// A billboard block from the values of a full one, its hash recomputed.
void CopyBillboardWindProperties(MaterialPropertyBlock& billboard, const MaterialPropertyBlock& full);

#pragma once

// Procedural materials for a data folder: one material with one output texture, as a package's
// graph would describe them. No shipped scene uses them yet.
#include "tools/databuilder/DataBuilder.h"

#include <cstdint>

struct ProceduralAssetDescription
{
    const char* name = "Procedural";
    int32_t loadingBehavior = 1;
    // Readable materials keep a copy of their RAW outputs.
    bool readable = false;
    // With a side above 0 the texture stores a RAW RGBA32 chain of that square size, one level.
    int32_t bakedSide = 0;
};

struct ProceduralAssets
{
    BuiltObject material;
    BuiltObject texture;
};

// Both objects registered; the material names the texture and the texture its material.
ProceduralAssets MakeProceduralAssets(const ProceduralAssetDescription& description);

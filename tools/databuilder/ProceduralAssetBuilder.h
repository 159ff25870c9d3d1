#pragma once

// Procedural materials for a data folder: one package holding one noise graph, one material of that
// graph and its output texture. No shipped scene uses them yet.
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
    BuiltObject package;
    BuiltObject material;
    BuiltObject texture;
};

// The UID of the graph's output, the texture's identifier.
constexpr uint32_t kProceduralAssetOutputUID = 1000;

// All three objects registered; the material names its package and texture, the texture its
// material.
ProceduralAssets MakeProceduralAssets(const ProceduralAssetDescription& description);

#pragma once

// The GI sample's precomputed data: a box room of five quads (white floor, ceiling and back wall,
// a red left wall, a green right wall, albedo 0.8, open towards -z) in two systems of 32 x 32
// output texels that sit side by side in one 64-texel atlas, and one probe set of eight probes.
// The precompute's objects are written as the seven kinds of GI data file per system and probe
// set, named by content hashes, into the GI folder of a data folder's "mainData".
#include "Platform/GIKit/Precompute.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <cstdint>
#include <string>
#include <vector>

struct GISampleSystem
{
    // The system's Guid, as the scene mapping names it.
    Hash128 inputSystemHash;
    // The hash its data files are named by.
    Hash128 radiositySystemHash;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
};

struct GISampleProbeSet
{
    Hash128 hash;
    std::vector<Vector3f> positions;
};

struct GISample
{
    static constexpr int32_t kAtlasSize = 64;
    static constexpr int32_t kSystemSize = 32;

    std::vector<GISampleSystem> systems;
    Hash128 atlasHash;
    std::vector<GISampleProbeSet> probeSets;
};

// The room as the precompute takes it; two systems, one probe set.
VorlaGI::PrecomputeScene MakeGISampleScene();
// "<data folder>/GI/mainData": where the runtime looks for the data of the scene in "mainData".
std::string GISampleGIFolder(const char* dataFolder);
// Precomputes the room and writes every file; fills `sample` with the names and places. False, with
// a message in `error`, when the precompute or a file is refused.
bool BuildGISampleFiles(const char* dataFolder, GISample& sample, std::string& error);

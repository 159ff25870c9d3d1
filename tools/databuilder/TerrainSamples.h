#pragma once

// Terrain data made from a recipe: a height function over (u, v) in 0..1 sampled on a grid of
// 16 x 2^levels + 1 samples a side, with its patch bounds and errors computed, and optional texture
// layers (with the weights their alpha maps hold), detail layers painted by a count function and
// tree prototypes with placed trees. Tests, fuzz seeds and the data builder's terrain sample build
// their terrains with it.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TerrainData;

struct TerrainRecipe
{
    struct Splat
    {
        SplatPrototype prototype;
        // The layer's weight at (u, v); the alpha maps hold it in the layer's channel.
        std::function<float(float u, float v)> weight;
    };

    struct DetailLayer
    {
        DetailPrototype prototype;
        // Objects in cell (x, y) of patch (patchX, patchY); a layer absent from a patch paints none.
        std::function<uint8_t(int patchX, int patchY, int x, int y)> count;
    };

    std::string name = "Terrain";
    int32_t levels = 0;
    Vector3f scale{1.0f, 1.0f, 1.0f};
    float thickness = 1.0f;
    // Height at (u, v) as a fraction of scale.y; clamped to 0..1.
    std::function<float(float u, float v)> height = [](float, float)
    {
        return 0.0f;
    };

    std::vector<Splat> splats;
    // One reference per alpha map (ceil(splats / 4) of them); the caller makes the textures.
    std::vector<TerrainTexturePPtr> alphaTextures;
    int32_t alphamapResolution = 512;
    int32_t baseMapResolution = 512;

    std::vector<DetailLayer> details;
    int32_t patchCount = 0;
    int32_t patchSamples = 8;
    std::vector<Vector3f> randomRotations;

    std::vector<TreePrototype> treePrototypes;
    std::vector<TreeInstance> trees;
    std::vector<TerrainTexturePPtr> preloadTextures;
};

// Samples a side for the recipe's levels.
int32_t TerrainRecipeSamples(const TerrainRecipe& recipe);

// The raw sample of a height fraction: clamped to 0..1, times 32766, rounded.
int16_t TerrainRawSample(float fraction);

// Fills the data's four parts from the recipe, replacing what they held, and names it.
void FillTerrainData(TerrainData& data, const TerrainRecipe& recipe);

// A new registered terrain data object made from the recipe.
TerrainData* MakeTerrainData(const TerrainRecipe& recipe);

// The texels of each alpha map, row by row (v along rows), map i holding layers 4i to 4i + 3 in
// r, g, b, a; each weight clamped to 0..1 and quantised to a byte.
std::vector<std::vector<ColorRGBA32>> TerrainRecipeAlphamaps(const TerrainRecipe& recipe);

// A small terrain with every part filled (levels 1, two splats, two detail layers over 2 x 2
// patches, two tree prototypes and five trees); its references are made-up ids 11 to 19.
TerrainRecipe SmallTerrainRecipe();

// The data builder's terrain sample: 129 x 129 samples (levels 3) of rolling hills over 128 x 16 x 128,
// grass below 0.35 of the height and rock above in one 128 x 128 alpha map, waving grass (render mode
// 2) at 4 a cell in the 3 x 3 of the 8 x 8 patches nearest the camera, and one tree prototype with 30
// trees within 25 m of the camera and 150 beyond 60 m. Texture and prefab references are left for the
// caller.
struct TerrainSampleLayout
{
    static inline const Vector3f kCameraPosition{64.0f, 22.0f, 4.0f};
    static constexpr float kCameraPitch = 15.0f;
    static constexpr int kNearTrees = 30;
    static constexpr int kFarTrees = 150;
    static constexpr float kNearTreeDistance = 25.0f;
    static constexpr float kFarTreeDistance = 60.0f;
    // The tree prefab's bark and leaves materials.
    static constexpr ColorRGBAf kBarkColor{0.4f, 0.26f, 0.13f, 1.0f};
    static constexpr ColorRGBAf kLeavesColor{0.12f, 0.36f, 0.1f, 1.0f};
};

TerrainRecipe TerrainSampleRecipe();

// Three of the hills' hollows in the camera's view, in world units on the surface.
std::vector<Vector3f> TerrainSampleHollows();

/*
 * Turns a TerrainRecipe, which describes a terrain through functions for height, layer weight and
 * detail count, into the arrays of a TerrainData, and supplies two such recipes. FillTerrainData
 * samples the heights first, because the detail patches take their size from the finished
 * heightmap. Layer weights are not part of that step: TerrainRecipeAlphamaps bakes them into
 * texels, and the caller makes textures of these and puts their references in the recipe
 * beforehand. In the larger recipe one height function drives the ground, the layer weights, the
 * trees and the hollows, which keeps them in agreement.
 */
#include "tools/databuilder/TerrainSamples.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

int32_t TerrainRecipeSamples(const TerrainRecipe& recipe)
{
    return int32_t(Heightmap::SamplesPerSide(recipe.levels));
}

// Clamping first keeps a height function that strays outside 0 to 1 from overflowing the 16-bit
// sample; the product is rounded to the nearest step rather than cut off.
int16_t TerrainRawSample(float fraction)
{
    const float clamped = std::clamp(fraction, 0.0f, 1.0f);
    return int16_t(std::lround(clamped * float(Heightmap::kFullHeight)));
}

namespace
{
// Works in two passes: it samples the heights, then measures each patch at each level of detail
// against the stored samples, so that the errors and ranges include their rounding.
void FillHeights(Heightmap& map, const TerrainRecipe& recipe)
{
    const int32_t side = TerrainRecipeSamples(recipe);
    const int32_t levels = recipe.levels;
    map.m_Width = side;
    map.m_Height = side;
    map.m_Levels = levels;
    map.m_Scale = recipe.scale;
    map.m_Thickness = recipe.thickness;
    // May stay uninitialized because the loop below writes every sample.
    map.m_Heights.resize_uninitialized(size_t(side) * side);
    // Dividing by one less than the sample count puts the outer samples exactly at 0 and 1: of 129
    // samples, number 64 is at 0.5.
    const float last = float(side - 1);
    for (int32_t x = 0; x < side; ++x)
    {
        for (int32_t z = 0; z < side; ++z)
        {
            // The z coordinate runs fastest in the height array; the lambda below reads it in the
            // same order.
            map.m_Heights[size_t(x) * side + z] = TerrainRawSample(recipe.height(float(x) / last, float(z) / last));
        }
    }

    // Has to equal the number of patches the loops below visit: with 3 levels that is 64 + 16 + 4
    // + 1 = 85.
    const size_t patches = size_t(Heightmap::PatchCount(levels));
    map.m_PrecomputedError.resize_initialized(patches, 0.0f);
    map.m_MinMaxPatchHeights.resize_initialized(2 * patches, 0.0f);
    const auto sample = [&](int32_t x, int32_t z)
    {
        return float(map.m_Heights[size_t(x) * side + z]);
    };
    size_t index = 0;
    // Level 0 is the finest. With 3 levels the patches per side go 8, 4, 2, 1 while the samples
    // each one spans go 16, 32, 64, 128, so every level covers the whole map.
    for (int32_t level = 0; level <= levels; ++level)
    {
        const int32_t perSide = 1 << (levels - level);
        const int32_t step = 1 << level;
        const int32_t span = 16 * step;
        // Patches are numbered level by level and row by row with x running fastest, unlike the
        // heights, where z does.
        for (int32_t pz = 0; pz < perSide; ++pz)
        {
            for (int32_t px = 0; px < perSide; ++px, ++index)
            {
                const int32_t x0 = px * span;
                const int32_t z0 = pz * span;
                float low = sample(x0, z0);
                float high = low;
                float error = 0.0f;
                // The upper bound is included, since neighbouring patches share their edge
                // samples. In a map of 129 the last patch of level 0 starts at 112 and ends at
                // 128, the last valid index.
                for (int32_t x = x0; x <= x0 + span; ++x)
                {
                    for (int32_t z = z0; z <= z0 + span; ++z)
                    {
                        const float h = sample(x, z);
                        low = std::min(low, h);
                        high = std::max(high, h);
                        // At level 0 each sample is a vertex of the patch, so the error stays
                        // zero.
                        if (level == 0)
                        {
                            continue;
                        }
                        // The patch's surface: its 17 x 17 vertices, bilinear between them.
                        const int32_t ax = std::min((x - x0) / step, 15);
                        // The far edge belongs to the last of the 16 cells; without the limit it
                        // would start a seventeenth and read past the patch. At step 2 an offset
                        // of 32 gives cell 15 and a fraction of (32 - 30) / 2 = 1.
                        const int32_t az = std::min((z - z0) / step, 15);
                        // How far the sample lies into its cell, from 0 to 1: at step 2 an offset
                        // of 5 is in cell 2 at 0.5.
                        const float fx = float(x - x0 - ax * step) / float(step);
                        const float fz = float(z - z0 - az * step) / float(step);
                        const int32_t vx = x0 + ax * step;
                        const int32_t vz = z0 + az * step;
                        const float surface =
                            (sample(vx, vz) * (1.0f - fx) + sample(vx + step, vz) * fx) * (1.0f - fz) +
                            (sample(vx, vz + step) * (1.0f - fx) + sample(vx + step, vz + step) * fx) * fz;
                        // Keeps the largest vertical gap between a sample and the coarser surface,
                        // in raw height units.
                        error = std::max(error, std::fabs(h - surface));
                    }
                }
                const float full = float(Heightmap::kFullHeight);
                // The error becomes a world height through the vertical scale, while the two
                // limits stay fractions of the full height, stored in pairs with the lower one
                // first.
                map.m_PrecomputedError[index] = error / full * recipe.scale.y;
                map.m_MinMaxPatchHeights[2 * index] = low / full;
                map.m_MinMaxPatchHeights[2 * index + 1] = high / full;
            }
        }
    }
}

// Needs the heightmap to be filled already, as the patch bounds come from its size and scale.
void FillDetails(TerrainData& data, const TerrainRecipe& recipe)
{
    DetailDatabase& details = data.GetDetailDatabase();
    const Heightmap& map = data.GetHeightmap();
    details.m_DetailPrototypes.clear();
    for (const TerrainRecipe::DetailLayer& layer : recipe.details)
    {
        details.m_DetailPrototypes.push_back(layer.prototype);
    }
    details.m_PatchCount = recipe.patchCount;
    details.m_PatchSamples = recipe.patchSamples;
    details.m_RandomRotations.assign(recipe.randomRotations.data(),
                                     recipe.randomRotations.data() + recipe.randomRotations.size());
    details.m_PreloadTextureAtlasData = recipe.preloadTextures;
    details.m_Patches.clear();
    details.m_Patches.resize(size_t(recipe.patchCount) * recipe.patchCount);
    const int32_t samples = recipe.patchSamples;
    // The extent counts the gaps between samples, one fewer than the samples: 129 samples at a
    // scale of 1 span 128.
    const Vector3f size((float(map.m_Width) - 1.0f) * map.m_Scale.x, map.m_Scale.y,
                        (float(map.m_Height) - 1.0f) * map.m_Scale.z);
    for (int32_t py = 0; py < recipe.patchCount; ++py)
    {
        for (int32_t px = 0; px < recipe.patchCount; ++px)
        {
            DetailPatch& patch = details.m_Patches[size_t(py) * recipe.patchCount + px];
            const float cellX = size.x / float(recipe.patchCount);
            const float cellZ = size.z / float(recipe.patchCount);
            // Centre and half size. The box takes the terrain's full height whatever the ground
            // does inside it. With 8 patches over 128 m, patch 3 is centred at 56 and runs from 48
            // to 64.
            patch.bounds = AABB(Vector3f((float(px) + 0.5f) * cellX, size.y * 0.5f, (float(py) + 0.5f) * cellZ),
                                Vector3f(cellX * 0.5f, size.y * 0.5f, cellZ * 0.5f));
            for (size_t layer = 0; layer < recipe.details.size(); ++layer)
            {
                std::vector<uint8_t> counts(size_t(samples) * samples);
                bool any = false;
                for (int32_t y = 0; y < samples; ++y)
                {
                    for (int32_t x = 0; x < samples; ++x)
                    {
                        // A layer without a count function is treated as empty.
                        const uint8_t count =
                            recipe.details[layer].count ? recipe.details[layer].count(px, py, x, y) : 0;
                        counts[size_t(y) * samples + x] = count;
                        any = any || count != 0;
                    }
                }
                // A layer with nothing in this patch is left out, so the position in layerIndices
                // tells which block of counts belongs to it. In the small recipe the first patch
                // lists layers 0 and 1 with 32 counts, and the others list layer 0 with 16.
                if (!any)
                {
                    continue;
                }
                // The index is stored in a byte, so a recipe can have at most 256 detail layers.
                patch.layerIndices.push_back(uint8_t(layer));
                for (uint8_t count : counts)
                {
                    patch.numberOfObjects.push_back(count);
                }
            }
        }
    }
}
} // namespace

// Replaces what these parts of `data` held. The recipe's functions are called here and not kept,
// so the recipe may go away afterwards.
void FillTerrainData(TerrainData& data, const TerrainRecipe& recipe)
{
    data.SetName(recipe.name.c_str());
    FillHeights(data.GetHeightmap(), recipe);

    SplatDatabase& splats = data.GetSplatDatabase();
    splats.m_Splats.clear();
    for (const TerrainRecipe::Splat& splat : recipe.splats)
    {
        splats.m_Splats.push_back(splat.prototype);
    }
    splats.m_AlphaTextures = recipe.alphaTextures;
    splats.m_AlphamapResolution = recipe.alphamapResolution;
    splats.m_BaseMapResolution = recipe.baseMapResolution;

    FillDetails(data, recipe);

    TreeDatabase& trees = data.GetTreeDatabase();
    trees.m_TreePrototypes = recipe.treePrototypes;
    trees.m_Instances.assign(recipe.trees.data(), recipe.trees.data() + recipe.trees.size());
}

// Passes a null from the creation on to the caller unfilled; otherwise the caller has to delete
// the result.
TerrainData* MakeTerrainData(const TerrainRecipe& recipe)
{
    auto* data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    if (data != nullptr)
    {
        FillTerrainData(*data, recipe);
    }
    return data;
}

// Packs four layers into each map, one per channel: layer 5 goes into the green of map 1. Each
// weight is clamped on its own and nothing rescales their sum, so a recipe's weights should add up
// to one by themselves.
std::vector<std::vector<ColorRGBA32>> TerrainRecipeAlphamaps(const TerrainRecipe& recipe)
{
    // Rounds up: two layers need one map, five need two, and none gives an empty list.
    const size_t maps = (recipe.splats.size() + 3) / 4;
    const int32_t size = recipe.alphamapResolution;
    std::vector<std::vector<ColorRGBA32>> out(maps, std::vector<ColorRGBA32>(size_t(size) * size));
    // Avoids dividing by zero for a map of a single texel, which is then sampled at 0.
    const float last = size > 1 ? float(size - 1) : 1.0f;
    for (size_t layer = 0; layer < recipe.splats.size(); ++layer)
    {
        const auto& weight = recipe.splats[layer].weight;
        std::vector<ColorRGBA32>& texels = out[layer / 4];
        for (int32_t v = 0; v < size; ++v)
        {
            for (int32_t u = 0; u < size; ++u)
            {
                const float w = weight ? std::clamp(weight(float(u) / last, float(v) / last), 0.0f, 1.0f) : 0.0f;
                // Rounds to the nearest byte, halves upwards: a weight of 0.5 is 127.5 and becomes
                // 128.
                const uint8_t byte = uint8_t(std::lround(w * 255.0f));
                ColorRGBA32& texel = texels[size_t(v) * size + u];
                uint8_t* channels[4] = {&texel.r, &texel.g, &texel.b, &texel.a};
                *channels[layer % 4] = byte;
            }
        }
    }
    return out;
}

// A terrain of 33 x 33 samples, 64 by 96 across and 30 high. Its textures and prefabs are bare
// instance ids from 11 to 19; no objects are made for them here.
TerrainRecipe SmallTerrainRecipe()
{
    TerrainRecipe recipe;
    recipe.name = "Small Terrain";
    recipe.levels = 1;
    recipe.scale = Vector3f(2.0f, 30.0f, 3.0f);
    recipe.thickness = 2.5f;
    recipe.height = [](float u, float v)
    {
        // Stays between 0.1 and 0.9, so the clamp in TerrainRawSample never flattens it.
        return 0.5f + 0.4f * std::sin(6.0f * u) * std::cos(5.0f * v);
    };

    TerrainRecipe::Splat grass;
    grass.prototype.texture = TerrainTexturePPtr(11);
    grass.prototype.normalMap = TerrainTexturePPtr(12);
    grass.prototype.tileSize = Vector2f(8.0f, 8.0f);
    grass.prototype.tileOffset = Vector2f(0.5f, 0.25f);
    grass.prototype.specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    grass.prototype.smoothness = 0.75f;
    grass.weight = [](float u, float)
    {
        return 1.0f - u;
    };
    TerrainRecipe::Splat rock;
    rock.prototype.texture = TerrainTexturePPtr(13);
    rock.weight = [](float u, float)
    {
        return u;
    };
    recipe.splats = {grass, rock};
    recipe.alphaTextures = {TerrainTexturePPtr(14)};
    recipe.alphamapResolution = 16;
    recipe.baseMapResolution = 32;

    TerrainRecipe::DetailLayer tufts;
    tufts.prototype.prototypeTexture = TerrainTexturePPtr(15);
    tufts.prototype.healthyColor = ColorRGBAf(0.1f, 0.9f, 0.2f, 1.0f);
    tufts.prototype.renderMode = 2;
    tufts.count = [](int px, int py, int x, int y)
    {
        // Counts from 0 to 3 that shift by one from each patch to its neighbour, so adjacent
        // patches differ.
        return uint8_t((px + py + x + y) % 4);
    };
    TerrainRecipe::DetailLayer stones;
    stones.prototype.prototype = PPtr<Vorla::GameObject>(16);
    stones.prototype.usePrototypeMesh = 1;
    stones.prototype.renderMode = 0;
    // Only the first patch holds stones.
    stones.count = [](int px, int py, int x, int)
    {
        // One stone in every odd column of the first patch.
        return uint8_t(px == 0 && py == 0 ? x % 2 : 0);
    };
    recipe.details = {tufts, stones};
    recipe.patchCount = 2;
    recipe.patchSamples = 4;
    recipe.randomRotations = {Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.7f)};

    TreePrototype oak;
    oak.prefab = PPtr<Vorla::GameObject>(17);
    oak.bendFactor = 0.5f;
    TreePrototype fir;
    fir.prefab = PPtr<Vorla::GameObject>(18);
    recipe.treePrototypes = {oak, fir};
    for (int i = 0; i < 5; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(0.1f * float(i + 1), 0.5f, 0.9f - 0.1f * float(i));
        tree.widthScale = 1.0f + 0.1f * float(i);
        tree.heightScale = 1.5f;
        tree.rotation = 0.3f * float(i);
        tree.color = ColorRGBA32(uint8_t(200 + i), 180, 160, 255);
        tree.lightmapColor = ColorRGBA32(1, 2, 3, uint8_t(4 + i));
        // Alternates between the two prototypes, giving three oaks and two firs; the index has to
        // stay below the number of prototypes.
        tree.index = i % 2;
        recipe.trees.push_back(tree);
    }
    recipe.preloadTextures = {TerrainTexturePPtr(15), TerrainTexturePPtr(19)};
    return recipe;
}

namespace
{
// Must match the recipe's levels and horizontal scale, since the trees and hollows divide by it: 3
// levels give 129 samples, or 128 steps of 1.
constexpr float kSampleSize = 128.0f;
constexpr float kSampleHeight = 16.0f;
// A fraction of the height like the result of Hills, so the layers change at 0.35 x 16 = 5.6 m.
constexpr float kRockAbove = 0.35f;
constexpr float kTwoPi = 6.28318530718f;

// Rolling hills between 0.2 and 0.7 of the height; their hollows lie where one cosine is 1 and the
// other -1.
float Hills(float u, float v)
{
    // Each cosine runs through two full waves across the terrain, one every 64 m.
    return 0.45f + 0.25f * std::cos(2.0f * kTwoPi * u) * std::cos(2.0f * kTwoPi * v);
}

// A small fixed sequence, so the trees stand in the same places in every build.
class Scatter
{
public:
    float Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return float(m_State >> 8) / float(1u << 24);
    }

private:
    uint32_t m_State = 12345u;
};

// All trees draw from one sequence, so changing a count, a distance or the number of draws per
// tree moves the trees that come after.
void PlantSampleTrees(TerrainRecipe& recipe)
{
    const Vector3f camera = TerrainSampleLayout::kCameraPosition;
    Scatter scatter;
    const auto plant = [&](float x, float z)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain's size. The height comes from the same function
        // as the ground, so the trees stand on it.
        tree.position = Vector3f(x / kSampleSize, Hills(x / kSampleSize, z / kSampleSize), z / kSampleSize);
        tree.widthScale = 0.8f + 0.4f * scatter.Next();
        tree.heightScale = 0.8f + 0.4f * scatter.Next();
        tree.rotation = kTwoPi * scatter.Next();
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        recipe.trees.push_back(tree);
    };
    const auto scatterTrees = [&](int count, bool near)
    {
        // Draws places over the whole terrain and counts only those that pass the distance test.
        // The loop ends only if the limits leave some ground to plant on.
        for (int planted = 0; planted < count;)
        {
            const float x = kSampleSize * scatter.Next();
            const float z = kSampleSize * scatter.Next();
            const float distance = std::hypot(x - camera.x, z - camera.z);
            if (near ? distance < TerrainSampleLayout::kNearTreeDistance
                     : distance > TerrainSampleLayout::kFarTreeDistance)
            {
                plant(x, z);
                ++planted;
            }
        }
    };
    scatterTrees(TerrainSampleLayout::kNearTrees, true);
    scatterTrees(TerrainSampleLayout::kFarTrees, false);
}
} // namespace

// Leaves the texture, alpha map and prefab references empty; the caller has to set them before
// making terrain data from the recipe.
TerrainRecipe TerrainSampleRecipe()
{
    TerrainRecipe recipe;
    recipe.name = "Terrain Sample";
    recipe.levels = 3;
    recipe.scale = Vector3f(1.0f, kSampleHeight, 1.0f);
    recipe.height = &Hills;

    TerrainRecipe::Splat grass;
    grass.prototype.tileSize = Vector2f(8.0f, 8.0f);
    grass.weight = [](float u, float v)
    {
        return Hills(u, v) < kRockAbove ? 1.0f : 0.0f;
    };
    // Copied to share the tile size. Its weight makes the same comparison with the results
    // swapped, so at each point exactly one of the two layers has full weight, also right at the
    // limit.
    TerrainRecipe::Splat rock = grass;
    rock.weight = [](float u, float v)
    {
        return Hills(u, v) < kRockAbove ? 0.0f : 1.0f;
    };
    recipe.splats = {grass, rock};
    recipe.alphamapResolution = 128;

    // The camera stands over the edge between the fourth and fifth patch along x, at the first row.
    TerrainRecipe::DetailLayer blades;
    blades.prototype.renderMode = 2;
    blades.count = [](int px, int py, int, int)
    {
        // Patches are 16 m wide, so this covers x from 48 to 96 and z from 0 to 48. With 8 x 8
        // samples of 4, each of the nine patches holds 256.
        return px >= 3 && px <= 5 && py <= 2 ? uint8_t(4) : uint8_t(0);
    };
    recipe.details = {blades};
    recipe.patchCount = 8;
    recipe.patchSamples = 8;

    recipe.treePrototypes.resize(1);
    PlantSampleTrees(recipe);
    return recipe;
}

std::vector<Vector3f> TerrainSampleHollows()
{
    // These are low points of Hills and have to move if its waves change. The first is at u = 0.5
    // and v = 0.25, where the cosines are 1 and -1, giving 0.2 of the height, or 3.2 m.
    const Vector3f places[3] = {{64.0f, 0.0f, 32.0f}, {32.0f, 0.0f, 64.0f}, {96.0f, 0.0f, 64.0f}};
    std::vector<Vector3f> hollows;
    // Taken by value, so that the height can be set on the copy while the table stays constant.
    for (Vector3f place : places)
    {
        place.y = Hills(place.x / kSampleSize, place.z / kSampleSize) * kSampleHeight;
        hollows.push_back(place);
    }
    return hollows;
}

// The colour and metallic base maps of a 500 x 500 terrain at a base-map side of 1024, with four
// layers of 1024 x 1024 textures (tiles of 15, so each samples its 32 x 32 mip) painted through one
// 512 alphamap, built by SplatDatabase::RecalculateBasemap on the recording device (mipmaps and the
// upload included), in the gamma path and in the linear one; against a plain float loop that
// samples the same mip at the same texel and sums the weighted channels. Aim: the gamma path at
// least 1.5x faster than the plain loop.
#include "Platform/Wind/VorlaWind.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/databuilder/TerrainSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kBaseSide = 1024;
constexpr int kTextureSide = 1024;
constexpr int kAlphaSide = 512;
constexpr int kLayers = 4;
constexpr float kTerrainSide = 500.0f;
// 500 / 15 gives 33.3 tiles across the terrain, so one tile covers about 30.7 base-map texels. A
// 1024-texel texture shrinks about 33 times to fit, which is nearest to level 5, the 32 x 32 mip.
constexpr float kTile = 15.0f;

// The terrain and its layer textures, built once and shared by the three benchmarks. The textures
// are kept for SetLinear, which switches their colour space, and for the plain loop, which reads
// their pixels.
struct Scene
{
    TerrainData* data = nullptr;
    std::vector<Texture2D*> textures;
};

// Makes one layer's texture and writes a pattern into each mip level directly. The levels are not
// reductions of level 0, so level 5 has full contrast of its own.
Texture2D* MakeLayerTexture(int layer)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->InitTexture(kTextureSide, kTextureSide, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 1, 0);
    for (int level = 0; level < texture->GetPixelStore()->GetLevelCount(); ++level)
    {
        PixelBufferRef image;
        texture->GetWritablePixelBuffer(image, 0, level);
        for (int y = 0; y < image.height; ++y)
        {
            for (int x = 0; x < image.width; ++x)
            {
                // The byte casts wrap on purpose of the pattern: x = 40 in layer 0 gives 280,
                // stored as 24. The layer offsets make the four textures differ, and alpha is
                // constant within a layer, 200 to 203.
                const uint8_t texel[4] = {uint8_t(x * 7 + layer * 50), uint8_t(y * 5 + layer * 30), uint8_t(x ^ y),
                                          uint8_t(200 + layer)};
                // Steps rows by rowBytes, since a row may be longer than width * 4.
                std::memcpy(image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4, texel, 4);
            }
        }
    }
    return texture;
}

// Builds the scene on the first call. The engine classes and the device are set up before any
// texture is created.
Scene& BenchScene()
{
    static Scene scene = []
    {
        VorlaWind::InstallVorlaWind();
        RunInitCallbacks();
        StartEngineClasses();
        auto* device = new TestGfxDevice();
        device->SetCallLogging(false);
        SetGfxDevice(device);

        Scene made;
        TerrainRecipe recipe;
        // 500 / 16 = 31.25 units per step, so sixteen steps span the terrain's side.
        recipe.scale = Vector3f(kTerrainSide / 16.0f, 1.0f, kTerrainSide / 16.0f);
        recipe.alphamapResolution = kAlphaSide;
        recipe.baseMapResolution = kBaseSide;
        for (int layer = 0; layer < kLayers; ++layer)
        {
            Texture2D* texture = MakeLayerTexture(layer);
            made.textures.push_back(texture);
            TerrainRecipe::Splat splat;
            // The recipe refers to the texture by instance ID, so the texture has to stay alive as
            // long as the terrain does.
            splat.prototype.texture.SetInstanceID(texture->GetInstanceID());
            splat.prototype.tileSize = Vector2f(kTile, kTile);
            // The layer number is captured by value because the function outlives this pass of the
            // loop. At u = 0.25, v = 0.5 the layers get 0.125, 0.125, 0.375 and 0.375.
            splat.weight = [layer](float u, float v)
            {
                // Four smooth bands that sum to one.
                const float w[4] = {u * v, u * (1.0f - v), (1.0f - u) * v, (1.0f - u) * (1.0f - v)};
                return w[layer];
            };
            recipe.splats.push_back(splat);
        }
        const std::vector<std::vector<ColorRGBA32>> maps = TerrainRecipeAlphamaps(recipe);
        auto* alphamap = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        alphamap->InitTexture(kAlphaSide, kAlphaSide, int32_t(TextureFormat::RGBA32), 0, 1, 0);
        // Four layers fit the four channels of one RGBA map, so only maps[0] is used. A fifth
        // layer would need another alphamap and a longer weight array above.
        alphamap->SetPixels32(0, maps[0].data(), int32_t(maps[0].size()));
        recipe.alphaTextures.resize(1);
        recipe.alphaTextures[0].SetInstanceID(alphamap->GetInstanceID());
        made.data = MakeTerrainData(recipe);
        return made;
    }();
    return scene;
}

// Switches the textures' colour space together with the active setting, so that a rebuild does not
// see one without the other.
void SetLinear(bool linear)
{
    for (Texture2D* texture : BenchScene().textures)
    {
        texture->SetColorSpaceNoApply(linear ? 1 : 0);
    }
    SetActiveColorSpaceSettings(linear ? kLinearColorSpace : kGammaColorSpace, true);
}

// Each iteration rebuilds the base maps from unchanged input, so the iterations do equal work.
void BM_RecalculateBasemapGamma(benchmark::State& state)
{
    SplatDatabase& splats = BenchScene().data->GetSplatDatabase();
    SetLinear(false);
    for (auto _ : state)
    {
        splats.RecalculateBasemap(false);
        benchmark::ClobberMemory();
    }
}

void BM_RecalculateBasemapLinear(benchmark::State& state)
{
    SplatDatabase& splats = BenchScene().data->GetSplatDatabase();
    SetLinear(true);
    for (auto _ : state)
    {
        splats.RecalculateBasemap(false);
        benchmark::ClobberMemory();
    }
    // The setting is global to the process, so gamma is put back for whatever runs next.
    SetLinear(false);
}

// The same blend written plainly: per texel and layer a float texel position, the mip's pixel, the
// weight as a float and four float sums.
void BM_PlainFloatLoop(benchmark::State& state)
{
    Scene& scene = BenchScene();
    SplatDatabase& splats = scene.data->GetSplatDatabase();
    const float tiles = kTerrainSide / kTile;
    // The mip is fixed by hand from the tile arithmetic; changing the tile, texture, terrain or
    // base-map size means working it out again. 1024 >> 5 = 32.
    const int level = 5;
    const int side = kTextureSide >> level;
    std::vector<std::vector<ColorRGBA32>> mips;
    for (Texture2D* texture : scene.textures)
    {
        mips.emplace_back(size_t(side) * size_t(side));
        // Mips and weights are copied out before the timed loop, so the loop measures the blend
        // alone, without reading textures or uploading.
        texture->GetPixels32(level, mips.back().data(), int32_t(mips.back().size()));
    }
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights, true);
    std::vector<ColorRGBA32> out(size_t(kBaseSide) * size_t(kBaseSide));
    for (auto _ : state)
    {
        for (int row = 0; row < kBaseSide; ++row)
        {
            // Samples at the texel centre. Row 0 gives v = 0.5 / 1024.
            const float v = (float(row) + 0.5f) / float(kBaseSide);
            // Moves v to mip texels and wraps it within one tile, so the index stays within 0 to
            // 31. Row 1 lands at 1.56, texel 1; row 31 lands at 32.81 and wraps to texel 0.
            const int ty = int(std::fmod(v * tiles * float(side), float(side)));
            // The alphamap has half the base map's resolution, so two rows share one of its rows
            // without filtering; row 1023 reads row 511.
            const int ay = row * kAlphaSide / kBaseSide;
            for (int column = 0; column < kBaseSide; ++column)
            {
                const float u = (float(column) + 0.5f) / float(kBaseSide);
                const int tx = int(std::fmod(u * tiles * float(side), float(side)));
                const int ax = column * kAlphaSide / kBaseSide;
                // The weights of one alphamap texel lie side by side, one byte per layer, so the
                // texel index is multiplied by the layer count.
                const uint8_t* w = &weights[(size_t(ay) * kAlphaSide + size_t(ax)) * kLayers];
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int layer = 0; layer < kLayers; ++layer)
                {
                    const ColorRGBA32& p = mips[size_t(layer)][size_t(ty) * size_t(side) + size_t(tx)];
                    // Brings the byte to 0 to 1, so a weight of 255 passes the layer through
                    // whole.
                    const float weight = float(w[layer]) / 255.0f;
                    sum[0] += float(p.r) * weight;
                    sum[1] += float(p.g) * weight;
                    sum[2] += float(p.b) * weight;
                    sum[3] += float(p.a) * weight;
                }
                // The casts drop the fraction instead of rounding: 127.9 is stored as 127.
                out[size_t(row) * kBaseSide + size_t(column)] =
                    ColorRGBA32(uint8_t(sum[0]), uint8_t(sum[1]), uint8_t(sum[2]), uint8_t(sum[3]));
            }
        }
        // Makes the result count as used, so the compiler cannot remove the blend.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_RecalculateBasemapGamma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFloatLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculateBasemapLinear)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The splat database's texture work: alphamap validation and combination, missing alphamaps and the
// two base maps.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr HideFlags kTerrainHideFlags = 61;
constexpr int32_t kWrapClamp = 1;
// clang-format off
// Kept whole, so it reads as the one line it is.
const char* const kFirstSizeWarning = "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.";

// clang-format on

int32_t OwnerID(const SplatDatabase& database)
{
    return database.GetOwner() != nullptr ? database.GetOwner()->GetInstanceID() : 0;
}

void ReportError(const SplatDatabase& database, const char* message)
{
    ErrorStringObject(message, OwnerID(database));
}

template <class StringT>
void ReportError(const SplatDatabase& database, const StringT& message)
{
    ReportError(database, message.c_str());
}

// Id 0, an id without an object and an object of another class all give null, so callers need a
// single test. The class check is what makes the downcast valid.
Texture2D* ResolveTexture(int32_t id, bool threadSafe)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* object = threadSafe ? InstanceIDToObject(id, true) : DereferenceInstanceID(id);
    if (object == nullptr || !object->IsDerivedFrom(Texture2D::kClassID))
    {
        return nullptr;
    }
    return static_cast<Texture2D*>(object);
}

// Float to integer without undefined behaviour on huge, infinite or NaN values.
int64_t Truncate(double value, int64_t low, int64_t high)
{
    // NaN is the one value unequal to itself. It becomes 0 whatever the bounds are.
    if (!(value == value))
    {
        return 0;
    }
    if (value <= double(low))
    {
        return low;
    }
    if (value >= double(high))
    {
        return high;
    }
    return int64_t(value);
}

// A texture not yet registered: its id comes on the main thread.
Texture2D* CreateUnregisteredTexture()
{
    const ClassRecord* record = FindClassRecord(Texture2D::kClassID);
    if (record == nullptr || record->factory == nullptr)
    {
        return nullptr;
    }
    return static_cast<Texture2D*>(record->factory(kMemTexture, 0));
}

// Tests what the pixel loops rely on: a square of the given side, four bytes a pixel and a mip
// chain. A map that passes is overwritten in place.
bool HasRGBA32Layout(const Texture2D& texture, int32_t side)
{
    const SharedTextureData* store = texture.GetPixelStore();
    return store != nullptr && texture.GetDataWidth() == side && texture.GetDataHeight() == side &&
           store->GetFormat() == int32_t(TextureFormat::RGBA32) && texture.HasMipMap();
}

// The base map of that side, reused, resized or made.
bool PrepareBasemap(Texture2D*& texture, int32_t side)
{
    if (texture != nullptr)
    {
        return HasRGBA32Layout(*texture, side) || texture->Resize(side, side, int32_t(TextureFormat::RGBA32), true);
    }
    Texture2D* made = CreateUnregisteredTexture();
    if (made == nullptr)
    {
        return false;
    }
    if (!made->InitTexture(side, side, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 1, 0))
    {
        // Nothing else refers to the new texture yet, so it is deleted here. The caller's pointer
        // stays null and the next attempt starts afresh.
        DeleteObjectNow(made);
        return false;
    }
    texture = made;
    return true;
}

// One splat's texture as the base map walks it: a wrapping 16.16 position over one mip level.
struct SplatSampler
{
    std::vector<uint32_t> pixels;
    std::vector<float> linear; // four floats a pixel, squared, in the linear path
    // Each mask is the side times 65536, minus 1. A masked position shifted right by 16 therefore
    // stays below the side, and for a power-of-two side the masking is a true wrap-around.
    uint32_t xMask = 0;
    uint32_t yMask = 0;
    uint32_t xStep = 0;
    uint32_t yStep = 0;
    uint32_t xStart = 0;
    // Unlike xStart, which every row begins from again, this position moves on from row to row
    // while the map is built.
    uint32_t y = 0;
    uint32_t stride = 0;
};

// Multiplies four channels by weight / 256 in two operations, two channels at a time with an empty
// byte between them to take the product. The weight must not exceed 255 here, or a lane could
// spill into its neighbour. Full weight loses a step: 255 * 255 >> 8 is 254.
uint32_t PackedWeighted(uint32_t pixel, uint32_t weight)
{
    const uint32_t redBlue = (((pixel & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = (((pixel >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return redBlue + greenAlpha;
}

uint32_t PackColor(ColorRGBA32 color)
{
    uint32_t packed = 0;
    // Copying the bytes keeps the memory order of the colour, the same order in which GetPixels32
    // fills the integer pixel arrays.
    std::memcpy(&packed, &color, sizeof(packed));
    return packed;
}

// Scales a texel's weights down to sum 255 when they sum above it, so the packed sums cannot
// carry one channel into the next. Valid weights pass unchanged.
void LimitWeights(const uint8_t* weights, size_t count, uint32_t* out)
{
    uint32_t sum = 0;
    for (size_t k = 0; k < count; ++k)
    {
        sum += weights[k];
    }
    if (sum <= 255)
    {
        for (size_t k = 0; k < count; ++k)
        {
            out[k] = weights[k];
        }
        return;
    }
    for (size_t k = 0; k < count; ++k)
    {
        // The division rounds down, so the total cannot pass 255: weights 200 and 100 sum to 300
        // and become 170 and 85. The sum is above 255 here, hence never zero.
        out[k] = weights[k] * 255u / sum;
    }
}

// Readies one layer for the row walk: resolves its texture, picks the mip level closest to the
// size a tile has on the base map, decodes that level and derives the fixed-point start and step.
// anyColorSpace is only ever set, never cleared, so it gathers the answer over all the splats.
bool PrepareSampler(SplatDatabase& database, const SplatPrototype& splat, size_t index, const Vector3f& size,
                    int32_t side, bool threadSafe, SplatSampler& sampler, bool& anyColorSpace)
{
    Texture2D* texture = ResolveTexture(splat.texture.GetInstanceID(), threadSafe);
    if (texture == nullptr)
    {
        ReportError(database, FormatString("TerrainData is missing splat texture %d.", int32_t(index)));
        // A single white pixel with masks and steps left at zero makes every read land on index 0.
        // The caller can go on without a special case, and the layer shows white by its weight.
        sampler.pixels.assign(1, 0xFFFFFFFFu);
        sampler.stride = 1;
        return false;
    }
    if (texture->GetStoredColorSpace() != 0)
    {
        anyColorSpace = true;
    }
    // Tile repeats across the terrain. A tile size of zero makes this infinite or NaN, which is
    // why each later conversion to an integer goes through Truncate.
    const float tilesX = size.x / splat.tileSize.x;
    const float tilesZ = size.z / splat.tileSize.y;
    // The offset as a fraction of one tile: 7.5 with a tile size of 15 gives 0.5.
    const float offsetX = tilesX * splat.tileOffset.x / size.x;
    const float offsetZ = tilesZ * splat.tileOffset.y / size.z;

    const int64_t width = std::max(texture->GetDataWidth(), 0);
    const int64_t height = std::max(texture->GetDataHeight(), 0);
    // Base map pixels covered by one tile; a side of 1024 with 8 repeats gives 128. The floor of 1
    // keeps the division below from dividing by zero.
    const int64_t perTileX = std::max<int64_t>(1, Truncate(double(float(side) / tilesX), 0, side));
    const int64_t perTileZ = std::max<int64_t>(1, Truncate(double(float(side) / tilesZ), 0, side));
    const int64_t ratio = width * height / (perTileX * perTileZ);
    const SharedTextureData* store = texture->GetPixelStore();
    const int32_t levels = store != nullptr ? store->GetLevelCount() : 1;
    // Half the base-2 logarithm turns an area ratio into mip steps. A 512 by 512 texture over 128
    // by 128 pixels has a ratio of 16, so level 2 is read, which is 128 wide.
    int32_t level = ratio > 0 ? int32_t(Truncate(0.5 * std::log2(double(ratio)), 0, 64)) : 0;
    level = std::clamp(level, 0, std::max(levels - 1, 0));

    const TextureFormat format = store != nullptr ? TextureFormat(store->GetFormat()) : TextureFormat::RGBA32;
    const int32_t minimum = std::max(GetTextureFormatMinimumSize(format), 1);
    const int32_t w = std::max(int32_t(width >> level), minimum);
    const int32_t h = std::max(int32_t(height >> level), minimum);
    // Block-compressed levels decode at their block-rounded size.
    const int32_t paddedW = (w + minimum - 1) / minimum * minimum;
    // With a minimum of 4, a height of 6 is padded to 8.
    const int32_t paddedH = (h + minimum - 1) / minimum * minimum;
    sampler.pixels.assign(size_t(paddedW) * size_t(paddedH), 0u);
    // Rows are the padded width apart, while the masks below use the unpadded size, so the padding
    // is never sampled.
    sampler.stride = uint32_t(paddedW);
    if (!texture->GetPixels32(level, reinterpret_cast<ColorRGBA32*>(sampler.pixels.data()),
                              int32_t(sampler.pixels.size())))
    {
        // A failed read may have written part of the buffer. Clearing it makes the layer black,
        // and the sampler stays usable.
        std::fill(sampler.pixels.begin(), sampler.pixels.end(), 0u);
        ReportError(database, "Failed to get pixels of splat texture");
    }
    if (database.m_MaterialRequiresSmoothness && !HasAlphaTextureFormat(format))
    {
        // A texture format without alpha takes its smoothness from the splat: 0.5 becomes 127 in
        // the top byte, and the colour bytes are kept.
        const uint32_t alpha = uint32_t(Truncate(double(splat.smoothness) * 255.0, 0, 255)) << 24;
        for (uint32_t& pixel : sampler.pixels)
        {
            pixel = (pixel & 0x00FFFFFFu) | alpha;
        }
    }
    constexpr double kOne = 65536.0;
    sampler.xMask = uint32_t(w) * 65536u - 1u;
    sampler.yMask = uint32_t(h) * 65536u - 1u;
    // Texels to advance per base map pixel in 16.16. With 8 repeats of a 128-wide level on a side
    // of 1024 the step is 65536, exactly one texel.
    sampler.xStep = uint32_t(Truncate(double(tilesX * float(w) / float(side) * 65536.0f), 0, INT32_MAX));
    sampler.yStep = uint32_t(Truncate(double(tilesZ * float(h) / float(side) * 65536.0f), 0, INT32_MAX));
    // A negative offset wraps when converted to unsigned, and the mask then brings it in from the
    // far edge. At a width of 128, one texel to the left is 0xFFFF0000, which masks to texel 127.
    sampler.xStart = uint32_t(Truncate(double(offsetX) * w * kOne, INT32_MIN, INT32_MAX));
    sampler.y =
        (uint32_t(Truncate(double(offsetZ) * h * kOne, INT32_MIN, INT32_MAX)) + sampler.yStep / 2) & sampler.yMask;
    return true;
}

// Whether every splat texture and alphamap is already loaded, asked on the loading thread.
bool AllTexturesLoaded(const SplatDatabase& database)
{
    // An empty reference resolves to null as well, so a single splat without a texture is enough
    // to leave the build to the main thread.
    for (const SplatPrototype& splat : database.m_Splats)
    {
        if (ResolveTexture(splat.texture.GetInstanceID(), true) == nullptr)
        {
            return false;
        }
    }
    for (const TerrainTexturePPtr& alphamap : database.m_AlphaTextures)
    {
        if (ResolveTexture(alphamap.GetInstanceID(), true) == nullptr)
        {
            return false;
        }
    }
    return true;
}

void AwakeThreadedStep(SplatDatabase& database)
{
    // The result can be ignored: when a texture is not loaded, no map has been made and AwakeStep
    // builds it.
    database.RecalculateBasemap(true);
}

void AwakeStep(SplatDatabase& database)
{
    // Must come first, since building the base map reads the alphamaps.
    database.CreateMissingAlphamaps();
    Texture2D* basemap = database.GetBasemapObject();
    // A map without an id was made on the loading thread and only needs registering and uploading.
    // No map, or one that already has an id, calls for a full build.
    if (basemap == nullptr || basemap->GetInstanceID() != 0)
    {
        database.RecalculateBasemap(false);
    }
    else
    {
        database.UploadBasemaps();
    }
}

void DestroyStep(SplatDatabase& database)
{
    database.DeleteBasemapObjects();
}

// The database stores only the table's address, so the table has static lifetime. It is defined
// before the initialiser that installs it.
const SplatDatabaseSteps kSteps{&AwakeThreadedStep, &AwakeStep, &DestroyStep};

const bool g_StepsInstalled = []
{
    SetSplatDatabaseSteps(&kSteps);
    return true;
}();
} // namespace

void SplatDatabase::DeleteBasemapObjects()
{
    DeleteObjectNow(m_BaseMap);
    DeleteObjectNow(m_MetallicBaseMap);
    // With the pointers cleared, the getters return null and a later build makes new textures.
    m_BaseMap = nullptr;
    m_MetallicBaseMap = nullptr;
}

// Works in two passes. The first resolves the alphamaps and settles the resolution, the second
// copies their channels into one array indexed by texel * splat count + splat. An alphamap that is
// missing or of the wrong size leaves zero weights for its four splats.
bool SplatDatabase::GetAlphamaps(std::vector<uint8_t>& weights, bool mainThread)
{
    if (const char* fault = DescribeResolutionFault())
    {
        ReportError(*this, FormatString("Terrain data \"%s\": %s; its splats get no weight",
                                        m_Owner != nullptr ? m_Owner->GetName() : "", fault));
        weights.clear();
        return false;
    }
    const bool threadSafe = !mainThread;
    std::vector<Texture2D*> textures(m_AlphaTextures.size(), nullptr);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[i].GetInstanceID(), threadSafe);
        textures[i] = texture;
        if (texture == nullptr)
        {
            ReportError(*this, FormatString("splatdatabase alphamap %d is null", int32_t(i)));
            continue;
        }
        const int32_t width = texture->GetDataWidth();
        if (width == m_AlphamapResolution)
        {
            continue;
        }
        const int64_t side = width;
        // Adopting the width must not break the limits checked on entry, so they are tested again
        // for the new side.
        const bool usable =
            width >= 1 && width <= kMaxResolution && int64_t(m_Splats.size()) * side * side <= kMaxCombinedWeightBytes;
        if (i == 0 && usable)
        {
            WarningStringObject(FormatString(kFirstSizeWarning, int32_t(i)).c_str(), OwnerID(*this));
            // The first alphamap overrides the stored setting, and later ones are compared with
            // the new value. With a setting of 512 and a first map of 256, a second map of 512 is
            // the one reported.
            m_AlphamapResolution = width;
        }
        else
        {
            ReportError(*this,
                        FormatString("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.",
                                     int32_t(i)));
        }
    }

    const size_t splatCount = m_Splats.size();
    // Computed after the pass above, which may have changed the resolution.
    const size_t texels = size_t(m_AlphamapResolution) * size_t(m_AlphamapResolution);
    weights.assign(splatCount * texels, 0);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < textures.size(); ++i)
    {
        Texture2D* texture = textures[i];
        // The height is checked only here; the first pass compares widths.
        const bool valid = texture != nullptr && texture->GetDataWidth() == m_AlphamapResolution &&
                           texture->GetDataHeight() == m_AlphamapResolution;
        pixels.assign(texels, 0u);
        if (!valid || !texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(pixels.data()), int32_t(pixels.size())))
        {
            ReportError(*this, FormatString("splatdatabase alphamap %d is invalid", int32_t(i)));
            std::fill(pixels.begin(), pixels.end(), 0u);
        }
        const size_t first = i * 4;
        // A surplus alphamap is still checked and reported, but it has no splats to feed.
        if (first >= splatCount)
        {
            continue;
        }
        // The last map may be partly used: with 6 splats, map 1 starts at splat 4 and supplies 2
        // channels.
        const size_t copied = std::min<size_t>(4, splatCount - first);
        for (size_t t = 0; t < texels; ++t)
        {
            // Red goes to the first splat of the group, then green, blue and alpha. With 6 splats,
            // texel 3 of map 1 is written from offset 22.
            std::memcpy(&weights[t * splatCount + first], &pixels[t], copied);
        }
    }
    return true;
}

void SplatDatabase::CreateMissingAlphamaps()
{
    if (m_AlphamapResolution < 1 || m_AlphamapResolution > kMaxResolution)
    {
        return; // refused with the base maps
    }
    // Rounds up to whole groups: 5 splats need 2 maps, and none need 0.
    const size_t groups = (m_Splats.size() + 3) / 4;
    for (size_t i = 0; i < groups; ++i)
    {
        // Only empty entries: a reference to a texture that fails to load is kept, not replaced.
        if (i < m_AlphaTextures.size() && m_AlphaTextures[i].GetInstanceID() != 0)
        {
            continue;
        }
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        if (texture == nullptr)
        {
            continue;
        }
        texture->InitTexture(m_AlphamapResolution, m_AlphamapResolution, int32_t(TextureFormat::ARGB32),
                             Texture2D::kMipMapFlag, 1, 0);
        texture->SetWrapMode(kWrapClamp);
        PixelBufferRef image;
        // The first map gives splat 0 full weight everywhere and further maps start at zero, so a
        // newly filled set shows the first layer alone.
        if (texture->GetWritablePixelBuffer(image, 0, 0))
        {
            // Bytes alpha, red, green, blue.
            const uint8_t texel[4] = {0, uint8_t(i == 0 ? 255 : 0), 0, 0};
            for (int32_t y = 0; y < image.height; ++y)
            {
                // Rows are found through rowBytes, which need not equal the width times 4.
                uint8_t* row = image.data + size_t(y) * size_t(image.rowBytes);
                for (int32_t x = 0; x < image.width; ++x)
                {
                    std::memcpy(row + size_t(x) * 4, texel, 4);
                }
            }
            texture->Apply(true, false);
        }
        else
        {
            ErrorString("Unable to retrieve image reference");
        }
        // The number is the list's size before it grows below, so the first map of an empty list
        // is named SplatAlpha 0.
        texture->SetName(FormatString("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
        if (i >= m_AlphaTextures.size())
        {
            m_AlphaTextures.resize(i + 1);
        }
        m_AlphaTextures[i].SetInstanceID(texture->GetInstanceID());
        // The new weights feed the base maps, so these have to be built again.
        m_BaseMapDirty = true;
    }
}

// Builds the colour map row by row as the weighted sum of the tiled splat textures, then the
// smaller map from each splat's specular or metallic value. Mip chains follow once both top levels
// are written. When a texture cannot be prepared the dirty flag is left as it was, so a dirty map
// is tried again.
bool SplatDatabase::RecalculateBasemap(bool loadingThread)
{
    if (loadingThread && !AllTexturesLoaded(*this))
    {
        return false;
    }
    if (const char* fault = DescribeResolutionFault())
    {
        ReportError(*this, FormatString("Terrain data \"%s\": %s; no base map is built",
                                        m_Owner != nullptr ? m_Owner->GetName() : "", fault));
        // Refused once: neither the dirty flag nor the colour space asks again.
        m_ColorSpace = GetActiveColorSpace();
        m_BaseMapDirty = false;
        return false;
    }
    const int32_t side = m_BaseMapResolution;
    if (!PrepareBasemap(m_BaseMap, side))
    {
        ReportError(*this, "Unable to create base map");
        return false;
    }
    // Below a side of 4 a quarter would be empty.
    const int32_t metallicSide = std::max(1, std::min(m_AlphamapResolution, side / 4));
    // The second map has a quarter of the base map's side, capped by the alphamap: 1024 and 512
    // give 256.
    if (!PrepareBasemap(m_MetallicBaseMap, metallicSide))
    {
        ReportError(*this, "Unable to create base map");
        return false;
    }

    const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    const size_t splatCount = m_Splats.size();
    std::vector<SplatSampler> samplers(splatCount);
    bool anyColorSpace = false;
    for (size_t k = 0; k < splatCount; ++k)
    {
        // The result is not needed, because a sampler for a missing texture holds its white pixel.
        PrepareSampler(*this, m_Splats[k], k, size, side, loadingThread, samplers[k], anyColorSpace);
    }
    m_BaseMap->SetColorSpaceNoApply(anyColorSpace ? 1 : 0);
    // Linear blending needs both a splat texture with a colour space set and the linear space
    // active; otherwise the packed integer path runs.
    const bool linear = anyColorSpace && GetActiveColorSpace() == kLinearColorSpace;

    std::vector<uint8_t> weights;
    GetAlphamaps(weights, !loadingThread);
    // Read only after GetAlphamaps, which may have replaced the resolution with the first
    // alphamap's width.
    const size_t alphaSide = size_t(m_AlphamapResolution);

    PixelBufferRef image;
    m_BaseMap->GetWritablePixelBuffer(image, 0, 0);
    // Alphamap texels per base map pixel in 16.16, without filtering. For 512 against 1024 it is
    // 32768, so columns 0 and 1 both read texel 0. The last column still lands below alphaSide.
    const uint64_t step = (uint64_t(alphaSide) << 16) / uint64_t(side);
    // Where each column's weights start within an alphamap row, and one alphamap row of weights
    // (limited to sum 255) at a time: a row of the base map walks each layer once.
    std::vector<uint32_t> columnWeights(static_cast<size_t>(side));
    for (int32_t column = 0; column < side; ++column)
    {
        // Already scaled by the splat count: column 3 in that example reads texel 1, offset 6 with
        // 6 splats. Adding the layer's index then finds its weight.
        columnWeights[size_t(column)] = uint32_t(((uint64_t(column) * step) >> 16) * splatCount);
    }
    std::vector<uint32_t> rowWeights(alphaSide * splatCount);
    // No real row has this number, so the first pass always loads its weights.
    size_t weightRow = SIZE_MAX;
    std::vector<float> linearSums(linear ? size_t(side) * 4 : 0);
    if (linear)
    {
        for (SplatSampler& sampler : samplers)
        {
            sampler.linear.resize(sampler.pixels.size() * 4);
            for (size_t p = 0; p < sampler.pixels.size(); ++p)
            {
                for (size_t c = 0; c < 4; ++c)
                {
                    const float value = float((sampler.pixels[p] >> (8 * c)) & 0xFFu) / 255.0f;
                    // Squaring approximates the conversion to linear light; the square root at the
                    // end of each row undoes it.
                    sampler.linear[p * 4 + c] = value * value;
                }
            }
        }
    }
    // Without splats the weight array is empty, so the loop must not index it; the white fill
    // further down handles that case.
    for (int32_t row = 0; row < side && splatCount > 0; ++row)
    {
        const size_t alphaRow = size_t((uint64_t(row) * step) >> 16);
        // Consecutive rows that fall on the same alphamap row reuse the weights already prepared.
        if (alphaRow != weightRow)
        {
            weightRow = alphaRow;
            const uint8_t* source = &weights[alphaRow * alphaSide * splatCount];
            for (size_t texel = 0; texel < alphaSide; ++texel)
            {
                if (linear)
                {
                    for (size_t k = 0; k < splatCount; ++k)
                    {
                        // Raw weights will do here: the sums are floats and are clamped when
                        // packed, so no channel can carry into another.
                        rowWeights[texel * splatCount + k] = source[texel * splatCount + k];
                    }
                }
                else
                {
                    LimitWeights(source + texel * splatCount, splatCount, &rowWeights[texel * splatCount]);
                }
            }
        }
        uint32_t* out = reinterpret_cast<uint32_t*>(image.data + size_t(row) * size_t(image.rowBytes));
        if (linear)
        {
            std::fill(linearSums.begin(), linearSums.end(), 0.0f);
        }
        else
        {
            // The packed path adds straight into the image, so the row has to start at zero.
            std::fill(out, out + side, 0u);
        }
        for (size_t k = 0; k < splatCount; ++k)
        {
            SplatSampler& sampler = samplers[k];
            const uint32_t mask = sampler.xMask;
            const uint32_t xStep = sampler.xStep;
            // Half a step moves the sample to the middle of the pixel.
            uint32_t x = (sampler.xStart + xStep / 2) & mask;
            const uint32_t* layerWeights = rowWeights.data() + k;
            if (linear)
            {
                const float* texels = sampler.linear.data() + size_t((sampler.y >> 16) * sampler.stride) * 4;
                float* sums = linearSums.data();
                for (int32_t column = 0; column < side; ++column)
                {
                    const float weight = float(layerWeights[columnWeights[size_t(column)]]) * (1.0f / 255.0f);
                    const float* pixel = texels + size_t(x >> 16) * 4;
                    for (size_t c = 0; c < 4; ++c)
                    {
                        sums[size_t(column) * 4 + c] += pixel[c] * weight;
                    }
                    x = (x + xStep) & mask;
                }
            }
            else
            {
                const uint32_t* texels = sampler.pixels.data() + (sampler.y >> 16) * sampler.stride;
                for (int32_t column = 0; column < side; ++column)
                {
                    // The addition cannot carry between channels, because a texel's weights sum to
                    // at most 255 and every product is rounded down.
                    out[column] += PackedWeighted(texels[x >> 16], layerWeights[columnWeights[size_t(column)]]);
                    x = (x + xStep) & mask;
                }
            }
            // Advanced once per layer and row, after all columns. Both paths rely on it for the
            // next row.
            sampler.y = (sampler.y + sampler.yStep) & sampler.yMask;
        }
        if (linear)
        {
            for (int32_t column = 0; column < side; ++column)
            {
                uint32_t packed = 0;
                for (size_t c = 0; c < 4; ++c)
                {
                    const float sum = linearSums[size_t(column) * 4 + c];
                    // White at weight 128 beside black gives 180 here, while the packed path gives
                    // 127.
                    const float value = sum > 0.0f ? std::sqrt(sum) * 255.0f : 0.0f;
                    packed |= uint32_t(Truncate(value, 0, 255)) << (8 * c);
                }
                out[column] = packed;
            }
        }
    }
    if (splatCount == 0)
    {
        for (int32_t row = 0; row < side; ++row)
        {
            // A terrain without splats gets an opaque white base map.
            std::memset(image.data + size_t(row) * size_t(image.rowBytes), 0xFF, size_t(side) * 4);
        }
    }

    std::vector<uint32_t> limited(splatCount);
    std::vector<uint32_t> colors(splatCount);
    for (size_t k = 0; k < splatCount; ++k)
    {
        const Vector4f& value = m_Splats[k].specularMetallic;
        // When metallic is required, the fourth component is spread over red, green and blue;
        // otherwise the first three are used as a colour.
        const ColorRGBAf color = m_MaterialRequiresMetallic ? ColorRGBAf(value.w, value.w, value.w, 1.0f)
                                                            : ColorRGBAf(value.x, value.y, value.z, value.w);
        ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(color);
        // Alpha is forced to full, so after weighting it carries only the texel's total weight.
        bytes.a = 255;
        colors[k] = PackColor(bytes);
    }
    PixelBufferRef metallic;
    m_MetallicBaseMap->GetWritablePixelBuffer(metallic, 0, 0);
    const uint64_t metallicStep = (uint64_t(alphaSide) << 16) / uint64_t(metallicSide);
    for (int32_t row = 0; row < metallicSide; ++row)
    {
        // Unlike in the colour loop, this is already the index of the row's first texel.
        const size_t alphaRow = size_t((uint64_t(row) * metallicStep) >> 16) * alphaSide;
        uint32_t* out = reinterpret_cast<uint32_t*>(metallic.data + size_t(row) * size_t(metallic.rowBytes));
        for (int32_t column = 0; column < metallicSide; ++column)
        {
            uint32_t sum = 0;
            // The array is empty when there are no splats, and the texel then stays zero.
            if (!weights.empty())
            {
                const size_t alphaTexel = alphaRow + size_t((uint64_t(column) * metallicStep) >> 16);
                LimitWeights(&weights[alphaTexel * splatCount], splatCount, limited.data());
                for (size_t k = 0; k < splatCount; ++k)
                {
                    sum += PackedWeighted(colors[k], limited[k]);
                }
            }
            out[column] = sum;
        }
    }

    m_BaseMap->RebuildMipMap();
    m_MetallicBaseMap->RebuildMipMap();
    // On a loading thread the maps stay without ids, which AwakeStep recognises before it uploads
    // them.
    if (!loadingThread)
    {
        UploadBasemaps();
    }
    m_ColorSpace = GetActiveColorSpace();
    m_BaseMapDirty = false;
    ++m_BasemapGenerations;
    return true;
}

void SplatDatabase::RecalculateBasemapIfDirty()
{
    if (m_BaseMapDirty)
    {
        RecalculateBasemap(false);
    }
}

void SplatDatabase::UploadBasemaps()
{
    if (m_BaseMap == nullptr || m_MetallicBaseMap == nullptr)
    {
        return;
    }
    // Both maps receive their ids together, so testing one is enough. A rebuilt map keeps its id
    // and skips to the upload.
    if (m_BaseMap->GetInstanceID() == 0)
    {
        for (Texture2D* texture : {m_BaseMap, m_MetallicBaseMap})
        {
            Object::AssignNewInstanceID(*texture);
            texture->SetHideFlags(kTerrainHideFlags);
            texture->SetWrapMode(kWrapClamp);
        }
    }
    m_BaseMap->AfterLoad(kAfterLoadPlain);
    m_MetallicBaseMap->AfterLoad(kAfterLoadPlain);
}

Texture2D* SplatDatabase::GetBasemap()
{
    // The stored value starts at -1, so a database that was never built gets built on the first
    // call. A refused build also records the active space and is not repeated here.
    if (m_ColorSpace != GetActiveColorSpace())
    {
        RecalculateBasemap(false);
    }
    return m_BaseMap != nullptr && m_BaseMap->GetInstanceID() != 0 ? m_BaseMap : nullptr;
}

// Never rebuilds; a change of colour space is picked up only through GetBasemap.
Texture2D* SplatDatabase::GetMetallicBasemap() const
{
    return m_MetallicBaseMap != nullptr && m_MetallicBaseMap->GetInstanceID() != 0 ? m_MetallicBaseMap : nullptr;
}

Texture2D* SplatDatabase::GetAlphaTexture(int32_t index) const
{
    // The negative test comes first, as the cast would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= m_AlphaTextures.size())
    {
        return nullptr;
    }
    return ResolveTexture(m_AlphaTextures[size_t(index)].GetInstanceID(), false);
}

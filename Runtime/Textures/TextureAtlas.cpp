/*
 * Packs several textures into one atlas and reports where each landed as a rectangle in fractions
 * of the atlas size. PackTextures drops null and repeated entries and calls PackAtlas, which
 * chooses a copy mode, searches for a size at which the AtlasNode tree holds every source, creates
 * the atlas and copies the pixels in. FinishAtlas then builds mip levels where the format allows
 * and loads the result. Compressed sources are copied as whole blocks when possible, which is why
 * the tree can align its splits to 4.
 */
#include "Runtime/Textures/TextureAtlas.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Textures/Image/MipChain.h"
#include "Runtime/Textures/Image/PixelAccess.h"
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
constexpr int32_t kMaxShrinkPasses = 100;
// clang-format off
constexpr const char* kUnreadableAtlasSource = "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n";

// clang-format on

enum AtlasCopyMode : int32_t
{
    kAtlasPixelCopy = 0,
    kAtlasDXT1Copy = 1,
    kAtlasDXT5Copy = 2,
};

// Answers 1 for 0 and 1, and 512 for 300. The result stops at 2^30, so it fits the return type.
int32_t SmallestPowerOfTwoAtLeast(int64_t value)
{
    int64_t result = 1;
    while (result < value && result < (int64_t(1) << 30))
    {
        result <<= 1;
    }
    return int32_t(result);
}

// Halves a side above the maximum until it fits; answers whether it changed.
bool ReduceAtlasSide(int32_t& side, int32_t maximum)
{
    if (side <= maximum || side <= 4)
    {
        return false;
    }
    // The loop halves while even half the side is too large, and the line after it makes the last
    // cut. With a maximum of 1024, 3000 goes to 1500 and then 750, while 2048 goes straight to
    // 1024.
    while (side / 2 > maximum && side > 9)
    {
        side /= 2;
    }
    side /= 2;
    return true;
}

int32_t AlignedSplit(float value, bool alignTo4)
{
    const int32_t whole = int32_t(value);
    // Rounds up to the next multiple of 4, so 66 becomes 68 and the neighbouring node starts on a
    // block boundary.
    return alignTo4 ? (whole + 3) & ~3 : whole;
}

int32_t StoreFormat(const Texture2D& texture)
{
    const SharedTextureData* store = texture.GetPixelStore();
    // -1 matches no format, so a texture without a store sends PackAtlas to the pixel copy.
    return store != nullptr ? store->GetFormat() : -1;
}

PixelBufferRef StoreLevel(const SharedTextureData& store, int32_t level)
{
    const int32_t width = store.GetLevelWidth(level);
    const TextureFormat format = TextureFormat(store.GetFormat());
    return PixelBufferRef(width, store.GetLevelHeight(level), GetRowByteCount(width, format), format,
                          store.GetImageData(0) + store.GetLevelOffset(level));
}

// One texture to pack. The width and height are the size it takes in the atlas, which may be
// smaller than the texture itself.
struct AtlasSource
{
    Texture2D* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Points into the tree under the root in PackAtlas and is valid only until the next Reset.
    AtlasNode* node = nullptr;
};

void CopyCompressedSource(Texture2D& atlas, const AtlasSource& source, int32_t blockBytes)
{
    const SharedTextureData* from = source.texture->GetPixelStore();
    if (from == nullptr)
    {
        ErrorString(FormatString(kUnreadableAtlasSource, source.texture->GetName()).c_str());
        return;
    }
    const SharedTextureData& to = *atlas.GetPixelStore();
    const int32_t levels = std::min(source.texture->GetGpuMipmapCount(), atlas.GetGpuMipmapCount());
    int32_t x = int32_t(source.node->x);
    int32_t y = int32_t(source.node->y);
    int32_t nodeWidth = int32_t(source.node->width);
    int32_t nodeHeight = int32_t(source.node->height);
    int32_t sw = from->GetWidth();
    int32_t sh = from->GetHeight();
    int32_t aw = to.GetWidth();
    int32_t ah = to.GetHeight();
    const TextureFormat sourceFormat = TextureFormat(from->GetFormat());
    for (int32_t level = 0;; ++level)
    {
        // Counts in blocks of 4x4 texels. In an atlas level 256 wide, x 64 and y 32 give 256 * 8 /
        // 4 + 16 = 528 blocks, or 4224 bytes at 8 bytes per block.
        uint8_t* destination =
            to.GetImageData(0) + to.GetLevelOffset(level) + size_t((aw * (y / 4)) / 4 + x / 4) * size_t(blockBytes);
        const uint8_t* sourceData = from->GetImageData(0) + from->GetLevelOffset(level);
        if (from->GetFormat() == to.GetFormat())
        {
            CopyBlockRowsPadded(sourceFormat, sourceData, sw, sh, destination, aw, ah, false);
        }
        else
        {
            // Formats differ only when a DXT1 source goes into a DXT5 atlas, because one DXT5
            // source moves the whole atlas to DXT5.
            ExpandDXT1BlocksToDXT5(sourceData, sw, sh, destination, aw);
        }
        x /= 2;
        y /= 2;
        // A level can be copied only if the halved position still lies on a block: x 8 goes to 4
        // and continues, then to 2 and stops. A node under 8 would shrink below one block. Levels
        // not reached keep the zeros that PackAtlas wrote.
        if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 8 || nodeHeight < 8 || level + 1 >= levels)
        {
            return;
        }
        nodeWidth /= 2;
        nodeHeight /= 2;
        sw = std::max(sw / 2, 4);
        sh = std::max(sh / 2, 4);
        aw = std::max(aw / 2, 4);
        ah = std::max(ah / 2, 4);
    }
}

void CopySourcePixels(Texture2D& atlas, const AtlasSource& source, int32_t padding, PixelBuffer& temporary)
{
    const SharedTextureData* from = source.texture->GetPixelStore();
    // With an uncompressed store each level is read directly. Otherwise ExtractImage renders the
    // texture into the temporary buffer at the size of each level.
    const bool hasLevels = from != nullptr && HasPixelLayoutTextureFormat(TextureFormat(from->GetFormat()));
    const int32_t atlasLevels = atlas.GetPixelStore()->GetLevelCount();
    const int32_t levels =
        std::min(atlasLevels, hasLevels ? from->GetLevelCount() : source.texture->GetGpuMipmapCount());
    const int32_t areaWidth = std::max(int32_t(source.node->width) - padding, 1);
    const int32_t areaHeight = std::max(int32_t(source.node->height) - padding, 1);
    int32_t writeWidth = std::min(areaWidth, source.width);
    int32_t writeHeight = std::min(areaHeight, source.height);
    int32_t x = int32_t(source.node->x);
    int32_t y = int32_t(source.node->y);
    int32_t packedWidth = source.width;
    int32_t packedHeight = source.height;
    // The written size is halved without a lower limit, so the loop also ends once a side passes 1
    // and becomes 0.
    for (int32_t level = 0; level < levels && writeWidth > 0 && writeHeight > 0; ++level)
    {
        PixelBufferRef atlasLevel;
        if (!atlas.GetWritablePixelBuffer(atlasLevel, 0, level))
        {
            return;
        }
        const PixelBufferRef target = PixelBufferRef::GetSubRect(atlasLevel, x, y, writeWidth, writeHeight);
        PixelBufferRef sourceLevel;
        if (hasLevels)
        {
            sourceLevel = StoreLevel(*from, level);
        }
        else
        {
            temporary.Reformat(packedWidth, packedHeight, TextureFormat::RGBA32, false);
            if (!source.texture->ExtractImage(temporary, 0))
            {
                return;
            }
            sourceLevel = temporary;
        }
        const bool sameSize = writeWidth == sourceLevel.width && writeHeight == sourceLevel.height;
        PixelBufferRef::BlitImage(target, sourceLevel, sameSize ? 0 : 2);
        writeWidth /= 2;
        writeHeight /= 2;
        x /= 2;
        y /= 2;
        packedWidth = std::max(packedWidth / 2, 1);
        packedHeight = std::max(packedHeight / 2, 1);
    }
}
} // namespace

AtlasNode* AtlasNode::Insert(AtlasNode* node, bool alignTo4, int32_t width, int32_t height, int32_t padding)
{
    const float w = float(width);
    const float h = float(height);
    const float pad = float(padding);
    while (node != nullptr)
    {
        // An inner node has both children and holds no texture itself. The left subtree is tried
        // by recursion, the right one by continuing the loop.
        if (node->left != nullptr)
        {
            if (AtlasNode* placed = Insert(node->left.get(), alignTo4, width, height, padding))
            {
                return placed;
            }
            node = node->right.get();
            continue;
        }
        // The padding is needed once per side, with half a texel of tolerance for float sizes. A
        // node 64 wide with padding 2 takes a width of 62 but not 63.
        if (node->taken || node->width - pad + 0.5f < w || node->height - pad + 0.5f < h)
        {
            return nullptr;
        }
        const float dw = node->width - w;
        const float dh = node->height - h;
        // Takes the whole node when the slack is too small to be worth splitting: up to twice the
        // padding on both sides, or under 4 texels when aligned to blocks.
        if ((2.0f * pad >= dw && 2.0f * pad >= dh) || (alignTo4 && dw < 4.0f && dh < 4.0f))
        {
            node->taken = true;
            return node;
        }
        node->left = std::make_unique<AtlasNode>();
        node->right = std::make_unique<AtlasNode>();
        AtlasNode& l = *node->left;
        AtlasNode& r = *node->right;
        // Cuts across the side with more slack. A 128x64 node asked for 30x32 without padding,
        // aligned, gives a left child 30 wide and a right child from x 32, 96 wide. The loop goes
        // on into the left child, which is then cut in height before it is taken.
        if (dw > dh)
        {
            l.x = node->x;
            l.y = node->y;
            l.width = w + pad;
            l.height = node->height;
            r.x = node->x + float(AlignedSplit(w + pad, alignTo4));
            r.y = node->y;
            r.width = node->x + node->width - r.x;
            r.height = node->height;
        }
        else
        {
            l.x = node->x;
            l.y = node->y;
            l.width = node->width;
            l.height = h + pad;
            r.x = node->x;
            r.y = node->y + float(AlignedSplit(h + pad, alignTo4));
            r.width = node->width;
            r.height = node->y + node->height - r.y;
        }
        node = node->left.get();
    }
    return nullptr;
}

// Frees the whole tree below the node, so node pointers from an earlier Insert are no longer
// valid.
void AtlasNode::Reset(AtlasNode* node)
{
    node->left.reset();
    node->right.reset();
    node->taken = false;
}

bool PackAtlas(Texture2D* atlas, int32_t maxAtlasSize, int32_t count, Texture2D* const* textures, Rectf* rectsOut,
               int32_t padding, bool mipMaps)
{
    // Entries of textures must not be null, as they are used without a test; PackTextures filters
    // them out beforehand.
    const int32_t maximum = std::max(maxAtlasSize, 8);
    std::vector<AtlasSource> sources(size_t(std::max(count, 0)));
    // Starts at the cheapest copy and only moves away from it: DXT5 among DXT1 sources leads to
    // the DXT5 copy, while another format or a reduced size leads to the pixel copy, which is
    // never left again.
    int32_t mode = kAtlasDXT1Copy;
    bool allHalf = true;
    bool anyMips = false;
    bool anyWithoutMips = false;
    for (int32_t i = 0; i < count; ++i)
    {
        AtlasSource& source = sources[size_t(i)];
        source.texture = textures[i];
        source.width = source.texture->GetDataWidth();
        source.height = source.texture->GetDataHeight();
        const bool reducedWidth = ReduceAtlasSide(source.width, maximum);
        const bool reducedHeight = ReduceAtlasSide(source.height, maximum);
        if (reducedWidth || reducedHeight)
        {
            mode = kAtlasPixelCopy;
        }
        const int32_t format = StoreFormat(*source.texture);
        if (format == int32_t(TextureFormat::DXT5))
        {
            if (mode == kAtlasDXT1Copy)
            {
                mode = kAtlasDXT5Copy;
            }
        }
        else if (format != int32_t(TextureFormat::DXT1))
        {
            mode = kAtlasPixelCopy;
        }
        allHalf = allHalf && (format == int32_t(TextureFormat::ARGB4444) || format == int32_t(TextureFormat::RGBA4444));
        (source.texture->HasMipMap() ? anyMips : anyWithoutMips) = true;
    }
    if (anyMips && anyWithoutMips)
    {
        mode = kAtlasPixelCopy;
    }
    // Largest first; the order among equal areas is left to the sort.
    std::vector<int32_t> order(sources.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = int32_t(i);
    }
    // Sorts indices and leaves sources in the caller's order, because rectsOut is filled by that
    // order. The products are 64-bit so that large sides cannot overflow.
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b)
              {
                  return int64_t(sources[size_t(a)].width) * sources[size_t(a)].height >
                         int64_t(sources[size_t(b)].width) * sources[size_t(b)].height;
              });

    int64_t area = 0;
    for (const AtlasSource& source : sources)
    {
        area += int64_t(source.width) * source.height;
    }
    // The first guess is nearly square: two 100x100 textures cover 20000 texels, the root 141
    // gives a width of 256, and 20000 / 256 = 78 gives a height of 128.
    int32_t width = std::min(maximum, SmallestPowerOfTwoAtLeast(int64_t(std::sqrt(double(area)))));
    int32_t height = std::min(maximum, SmallestPowerOfTwoAtLeast(area / width));
    AtlasNode root;
    int32_t shrinks = 0;
    for (;;)
    {
        AtlasNode::Reset(&root);
        root.x = 0.0f;
        root.y = 0.0f;
        root.width = float(width);
        root.height = float(height);
        bool fits = true;
        for (int32_t index : order)
        {
            AtlasSource& source = sources[size_t(index)];
            source.node = AtlasNode::Insert(&root, mode != kAtlasPixelCopy, source.width, source.height, padding);
            if (source.node == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
        {
            break;
        }
        // With no room left to grow, sources shrink to three quarters, 100 to 75 to 56, and
        // packing starts over. Resized images no longer match their blocks, hence the pixel copy.
        // Giving up here leaves the atlas and rectsOut untouched.
        if (width == maximum && height == maximum)
        {
            for (AtlasSource& source : sources)
            {
                if (source.width > 4 && source.height > 4)
                {
                    source.width = source.width * 3 / 4;
                    source.height = source.height * 3 / 4;
                }
            }
            mode = kAtlasPixelCopy;
            if (++shrinks == kMaxShrinkPasses)
            {
                return false;
            }
        }
        else if (width == maximum || (height != maximum && width >= height))
        {
            // The sides grow in turn, height first when they are equal: 256x128, 256x256, 256x512,
            // 512x512.
            height *= 2;
        }
        else
        {
            width *= 2;
        }
    }

    int32_t format = int32_t(TextureFormat::ARGB32);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (mode == kAtlasDXT1Copy)
    {
        format = int32_t(TextureFormat::DXT1);
    }
    else if (mode == kAtlasDXT5Copy)
    {
        format = int32_t(TextureFormat::DXT5);
    }
    else if (allHalf && caps.supportsTextureFormat[int(TextureFormat::ARGB4444)] != 0)
    {
        format = int32_t(TextureFormat::ARGB4444);
    }
    else if (allHalf && caps.supportsTextureFormat[int(TextureFormat::RGBA4444)] != 0)
    {
        format = int32_t(TextureFormat::RGBA4444);
    }
    // The store is zeroed below, so the creation fill is skipped.
    const int32_t flags = (mipMaps || anyMips ? Texture2D::kMipMapFlag : 0) | Texture2D::kDontInitializeFlag;
    if (!atlas->InitTexture(width, height, format, flags, 1, 0))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    for (size_t k = 0; k < sources.size(); ++k)
    {
        const AtlasSource& source = sources[k];
        const float x = source.node->x;
        const float y = source.node->y;
        const float w = float(source.width);
        const float h = float(source.height);
        const float fw = float(width);
        const float fh = float(height);
        // The padding is left out of the rectangle. A 64x64 source at x 128, y 0 in a 256x256
        // atlas gives x 0.5, y 0, width 0.25 and height 0.25.
        rectsOut[k] = Rectf(x / fw, y / fh, (w + x) / fw - x / fw, (h + y) / fh - y / fh);
    }
    // The store is made private before it is fetched and written, so the zeros and copies go into
    // the atlas's own pixels. Padding and unused areas stay zero.
    atlas->MakePixelStorePrivate();
    const SharedTextureData& store = *atlas->GetPixelStore();
    std::memset(store.GetData(), 0, store.GetDataSize());
    if (mode != kAtlasPixelCopy)
    {
        const int32_t blockBytes = mode == kAtlasDXT1Copy ? 8 : 16;
        for (int32_t index : order)
        {
            CopyCompressedSource(*atlas, sources[size_t(index)], blockBytes);
        }
    }
    else
    {
        PixelBuffer temporary;
        for (int32_t index : order)
        {
            CopySourcePixels(*atlas, sources[size_t(index)], padding, temporary);
        }
    }
    return true;
}

void FinishAtlas(Texture2D* atlas, bool makeNoLongerReadable)
{
    const SharedTextureData* store = atlas->GetPixelStore();
    // A compressed atlas skips the rebuild and keeps the levels that CopyCompressedSource wrote.
    if (store == nullptr || !IsCompressedTextureFormat(TextureFormat(store->GetFormat())))
    {
        atlas->RebuildMipMap();
    }
    if (makeNoLongerReadable)
    {
        // The atlas has no file to come back from: once uploaded its pixels are gone for good.
        atlas->SetIsReadable(false);
        atlas->SetPixelsDiscarded(true);
    }
    // Comes last, so that loading sees the rebuilt levels and the readable flag.
    atlas->AfterLoad(0);
}

bool PackTextures(Texture2D* atlas, int32_t maxAtlasSize, int32_t count, Texture2D* const* textures, Rectf* rectsOut,
                  int32_t padding, bool finish, bool makeNoLongerReadable)
{
    maxAtlasSize = std::min(maxAtlasSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int32_t> distinctIndex(size_t(std::max(count, 0)), -1);
    for (int32_t i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        if (texture == nullptr)
        {
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), texture);
        // When nothing is found, the distance equals the current size, which is the index
        // push_back gives next; it must be taken before push_back invalidates the iterator. The
        // list A, null, B, A gives 0, -1, 1, 0, and both A entries receive the same rectangle.
        distinctIndex[size_t(i)] = int32_t(found - distinct.begin());
        if (found == distinct.end())
        {
            distinct.push_back(texture);
        }
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> rects(distinct.size());
        // Passes false for mipMaps, so the atlas has mip levels only if a source has them. On
        // failure rectsOut is not written and the atlas is not finished.
        if (!PackAtlas(atlas, maxAtlasSize, int32_t(distinct.size()), distinct.data(), rects.data(), padding, false))
        {
            return false;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            rectsOut[i] = distinctIndex[size_t(i)] >= 0 ? rects[size_t(distinctIndex[size_t(i)])] : Rectf();
        }
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            rectsOut[i] = Rectf();
        }
    }
    // Also runs when the list held no texture, in which case the atlas is finished with the
    // contents it already had.
    if (finish)
    {
        FinishAtlas(atlas, makeNoLongerReadable);
    }
    return true;
}

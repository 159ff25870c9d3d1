#pragma once

// The Metal device's textures by engine id: each registered id maps (through the texture-id map)
// to the address of one entry, which holds the retained texture and how it is sampled. Entries are
// cells of a process-wide pool of 4096-byte pages.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace MetalApi
{
class Texture;
} // namespace MetalApi

// Four zero bytes, filter (0 point, 1 bilinear, 2 trilinear), wrap (0 repeat, 1 clamp),
// anisotropy, flags (bit 0: the texture has mip maps). All eight bytes key the sampler cache.
struct MetalSamplingDesc
{
    uint8_t zero[4] = {};
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;

    uint64_t Key() const;
};

struct MetalTextureEntry
{
    MetalApi::Texture* texture = nullptr;
    MetalSamplingDesc sampling;
};

static_assert(sizeof(MetalTextureEntry) == 16, "a pool cell holds one entry");

// Pages of 255 cells with a free list inside each page, chained through the cells' first bytes.
class MetalTextureEntryPool
{
public:
    static constexpr int kCellsPerPage = 255;

    MetalTextureEntryPool();
    ~MetalTextureEntryPool();
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;

    MetalTextureEntry* Allocate();
    void Release(MetalTextureEntry* entry);

    int32_t GetPageCount() const;
    // Free cells of each page, in list order.
    int32_t GetFreeCount(int32_t page) const;

private:
    struct Page;
    Page* NewPage();

    std::unique_ptr<Page> m_First;
    Page* m_Allocation = nullptr;
    Page* m_Release = nullptr;
};

// The pool of the process; made by a start-up callback (or on first use), freed at shutdown.
MetalTextureEntryPool& GetMetalTextureEntryPool();

// Replaces the texture of an existing entry (keeping its sampling); otherwise a new entry with an
// all-zero sampling (flags 2 when `flag` is set). Ids below 0 are refused.
void RegisterMetalTexture(TextureID id, MetalApi::Texture* texture, bool flag = false);
void UnregisterMetalTexture(TextureID id);
MetalTextureEntry* MetalTextureEntryForID(TextureID id);
MetalApi::Texture* MetalTextureForID(TextureID id);
void SetMetalSamplerParams(TextureID id, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips);
// A 4 x 4 BGRA8Unorm texture made on first use and kept for the process, registered for `id`
// bilinear, clamped, anisotropy 1.
void MetalDummyTexture(TextureID id);

/*
 * Keeps the table from engine texture ids to Metal textures and their sampling settings.
 * Registering a new id takes a cell from a paged pool, retains the texture in it and stores the
 * cell's address in the texture-id map; lookups turn the mapped value back into that address. An
 * entry must therefore not move while its id is registered, which holds because pages stay in
 * place until the pool itself goes. Sampler settings can be set only after registration.
 */
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace MetalApi;

// With 8-byte pointers, 255 cells of 16 bytes take 4080 bytes, the link 8 and the two counters 2,
// which alignment rounds up to 4096. The indices 0 to 254 and the end value 255 all fit a one-byte
// link.
struct MetalTextureEntryPool::Page
{
    MetalTextureEntry cells[kCellsPerPage];
    std::unique_ptr<Page> next;
    uint8_t firstFree = 0;
    uint8_t freeCount = kCellsPerPage;
};

namespace
{
std::unique_ptr<MetalTextureEntryPool> gPool;
Texture* gDummyTexture = nullptr;

// The link shares the first byte of the cell's texture pointer, so it has meaning only while the
// cell is free.
uint8_t& NextFree(MetalTextureEntry& cell)
{
    return reinterpret_cast<uint8_t*>(&cell)[0];
}

void CreatePool()
{
    // The start-up callback and GetMetalTextureEntryPool both come here. A pool that already
    // exists must be kept, since the map may hold addresses of its cells.
    if (gPool == nullptr)
    {
        gPool = std::make_unique<MetalTextureEntryPool>();
    }
}

void DestroyPool()
{
    gPool.reset();
}

const RegisterInitCallbacksOnLoad gPoolCallbacks(&CreatePool, &DestroyPool, 0);
} // namespace

uint64_t MetalSamplingDesc::Key() const
{
    uint64_t key = 0;
    // Copies the eight bytes as they lie in memory, so two descriptions have equal keys exactly
    // when all their fields are equal.
    std::memcpy(&key, this, sizeof(key));
    return key;
}

MetalTextureEntryPool::MetalTextureEntryPool() = default;

MetalTextureEntryPool::~MetalTextureEntryPool()
{
    // Page by page, so a long chain does not free itself recursively.
    while (m_First != nullptr)
    {
        m_First = std::move(m_First->next);
    }
}

MetalTextureEntryPool::Page* MetalTextureEntryPool::NewPage()
{
    static_assert(sizeof(Page) <= 4096, "a pool page fits 4096 bytes");
    auto made = std::make_unique<Page>();
    Page* page = made.get();
    for (int i = 0; i < kCellsPerPage; ++i)
    {
        // Links each cell to the one after it. The last gets 255, which is not used as an index
        // because freeCount is 0 by then.
        NextFree(page->cells[i]) = uint8_t(i + 1);
    }
    std::unique_ptr<Page>* end = &m_First;
    while (*end != nullptr)
    {
        end = &(*end)->next;
    }
    *end = std::move(made);
    return page;
}

MetalTextureEntry* MetalTextureEntryPool::Allocate()
{
    // The page used last is tried first. The list is searched only once that page is full, and a
    // page is added only when none has a free cell.
    if (m_Allocation == nullptr || m_Allocation->freeCount == 0)
    {
        m_Allocation = nullptr;
        for (Page* page = m_First.get(); page != nullptr; page = page->next.get())
        {
            if (page->freeCount != 0)
            {
                m_Allocation = page;
                break;
            }
        }
        if (m_Allocation == nullptr)
        {
            m_Allocation = NewPage();
        }
    }
    Page& page = *m_Allocation;
    MetalTextureEntry* cell = &page.cells[page.firstFree];
    // The link has to be read before the cell is reset below, which overwrites it.
    page.firstFree = NextFree(*cell);
    page.freeCount -= 1;
    *cell = MetalTextureEntry{};
    return cell;
}

// Returns a cell to the page it lies in. The entry's texture pointer is only forgotten here, so
// the caller has to release the texture first, as UnregisterMetalTexture does.
void MetalTextureEntryPool::Release(MetalTextureEntry* entry)
{
    const auto contains = [entry](const Page* page)
    {
        return page != nullptr && entry >= page->cells && entry < page->cells + kCellsPerPage;
    };
    if (!contains(m_Release))
    {
        m_Release = nullptr;
        for (Page* page = m_First.get(); page != nullptr; page = page->next.get())
        {
            if (contains(page))
            {
                m_Release = page;
                break;
            }
        }
    }
    if (m_Release == nullptr)
    {
        return; // not one of ours
    }
    *entry = MetalTextureEntry{};
    // The freed cell becomes the head of its page's list. Releasing cell 7 of a full page stores
    // 255 in the cell and sets firstFree to 7 and freeCount to 1, so the next allocation from that
    // page returns cell 7.
    NextFree(*entry) = m_Release->firstFree;
    m_Release->firstFree = uint8_t(entry - m_Release->cells);
    m_Release->freeCount += 1;
}

int32_t MetalTextureEntryPool::GetPageCount() const
{
    int32_t count = 0;
    for (const Page* page = m_First.get(); page != nullptr; page = page->next.get())
    {
        ++count;
    }
    return count;
}

int32_t MetalTextureEntryPool::GetFreeCount(int32_t index) const
{
    const Page* page = m_First.get();
    for (int32_t i = 0; page != nullptr && i < index; ++i)
    {
        page = page->next.get();
    }
    return page != nullptr ? page->freeCount : 0;
}

MetalTextureEntryPool& GetMetalTextureEntryPool()
{
    CreatePool();
    return *gPool;
}

MetalTextureEntry* MetalTextureEntryForID(TextureID id)
{
    if (id < 0)
    {
        return nullptr;
    }
    return reinterpret_cast<MetalTextureEntry*>(uintptr_t(GetTextureIdMap().LookupValue(id)));
}

void RegisterMetalTexture(TextureID id, Texture* texture, bool flag)
{
    if (id < 0)
    {
        return;
    }
    if (MetalTextureEntry* entry = MetalTextureEntryForID(id))
    {
        // The entry stays where it is, and `flag` has no effect on it.
        Assign(entry->texture, texture);
        return;
    }
    MetalTextureEntry* entry = GetMetalTextureEntryPool().Allocate();
    Assign(entry->texture, texture);
    entry->sampling.flags = flag ? 2 : 0;
    GetTextureIdMap().Register(id, uint64_t(uintptr_t(entry)));
}

void UnregisterMetalTexture(TextureID id)
{
    MetalTextureEntry* entry = MetalTextureEntryForID(id);
    if (entry == nullptr)
    {
        return;
    }
    ReleaseAndClear(entry->texture);
    GetMetalTextureEntryPool().Release(entry);
    GetTextureIdMap().Unregister(id);
}

Texture* MetalTextureForID(TextureID id)
{
    MetalTextureEntry* entry = MetalTextureEntryForID(id);
    return entry != nullptr ? entry->texture : nullptr;
}

void SetMetalSamplerParams(TextureID id, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips)
{
    MetalTextureEntry* entry = MetalTextureEntryForID(id);
    if (entry == nullptr)
    {
        return;
    }
    entry->sampling.filter = uint8_t(filter);
    entry->sampling.wrap = uint8_t(wrap);
    // Limited to what one byte holds: 300 is stored as 255 and -5 as 0.
    entry->sampling.anisotropy = uint8_t(std::min(std::max(anisotropy, 0), 255));
    // Only bit 0 changes: an entry registered with flags 2 and then given mip maps ends up with 3.
    entry->sampling.flags = uint8_t((entry->sampling.flags & ~1u) | (hasMips ? 1u : 0u));
}

void MetalDummyTexture(TextureID id)
{
    if (gDummyTexture == nullptr && MetalGetDevice() != nullptr)
    {
        TextureDescriptor desc;
        desc.pixelFormat = kPixelFormatBGRA8Unorm;
        desc.width = 4;
        desc.height = 4;
        desc.mipmapLevelCount = 1;
        gDummyTexture = MetalGetDevice()->NewTextureWithDescriptor(desc);
    }
    if (gDummyTexture == nullptr)
    {
        return;
    }
    RegisterMetalTexture(id, gDummyTexture);
    // Has to follow the registration, because it does nothing for an id without an entry.
    SetMetalSamplerParams(id, 1, 1, 1, false);
}

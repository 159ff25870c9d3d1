/*
 * Lends out temporary render textures and keeps returned ones for reuse. GetTempBuffer first
 * searches the free list for an exact match and creates a texture only if there is none; either
 * way the ID enters the taken set. ReleaseTempBuffer moves the ID to the tail of the free list
 * with the current frame, and GarbageCollect advances that frame and deletes what has lain idle
 * too long. Both containers store instance IDs, not pointers, so a texture deleted elsewhere
 * merely fails its lookup.
 */
#include "Runtime/Textures/RenderBufferManager.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstdio>
#include <set>

namespace
{
constexpr int kPoolChunkBytes = 32 * 1024;

std::unique_ptr<RenderBufferManager> g_RenderBufferManager;

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
// and negative sides fail the first test.
bool IsPowerOfTwoBufferSide(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Null covers both an ID whose object is gone and one that now names an object of another class.
RenderTexture* FindRenderTexture(int32_t instanceID)
{
    Object* object = InstanceIDToObject(instanceID, false);
    return object != nullptr && object->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(object)
                                                                               : nullptr;
}

// Set nodes come from a pool of blocks of the node's own size, made on the first insert.
template <class T>
struct TakenSetAllocator
{
    using value_type = T;

    // Keeps the address of the owner, not the pool itself, since the pool does not exist yet when
    // the set is built. Copies rebound to the set's node type thus share one pool.
    explicit TakenSetAllocator(std::unique_ptr<MemoryPool>* pool)
        : pool(pool)
    {
    }

    template <class U>
    TakenSetAllocator(const TakenSetAllocator<U>& other)
        : pool(other.pool)
    {
    }

    // The pool's block size is fixed by the first single allocation, so one pool serves one node
    // type. Larger counts go to the heap, and deallocate must choose by the same count.
    T* allocate(size_t count)
    {
        if (count != 1)
        {
            return static_cast<T*>(::operator new(count * sizeof(T)));
        }
        if (*pool == nullptr)
        {
            *pool = std::make_unique<MemoryPool>(false, "mempoolalloc", int(sizeof(T)), kPoolChunkBytes);
        }
        return static_cast<T*>((*pool)->Allocate(sizeof(T)));
    }

    void deallocate(T* block, size_t count)
    {
        if (count != 1)
        {
            ::operator delete(block);
            return;
        }
        (*pool)->Deallocate(block);
    }

    template <class U>
    bool operator==(const TakenSetAllocator<U>& other) const
    {
        return pool == other.pool;
    }

    std::unique_ptr<MemoryPool>* pool;
};
} // namespace

// Lives in raw pool memory and no constructor runs, so whoever allocates a node must assign all
// four fields.
struct RenderBufferManager::FreeNode
{
    FreeNode* previous;
    FreeNode* next;
    int32_t releaseFrame;
    int32_t instanceID;
};

struct RenderBufferManager::TakenSet
{
    explicit TakenSet(std::unique_ptr<MemoryPool>* pool)
        : ids(std::less<int32_t>(), TakenSetAllocator<int32_t>(pool))
    {
    }

    std::set<int32_t, std::less<int32_t>, TakenSetAllocator<int32_t>> ids;
};

// The set remembers the address of m_SetPool, so the manager must not move while it lives.
RenderBufferManager::RenderBufferManager()
    : m_Taken(std::make_unique<TakenSet>(&m_SetPool))
{
}

// Deletes no texture: at the end of the process the object system may be gone already. Shutdown
// runs DestroyRenderBufferManager, which does.
RenderBufferManager::~RenderBufferManager()
{
    while (m_FreeHead != nullptr)
    {
        RemoveFreeNode(m_FreeHead);
    }
    // The set's nodes lie in m_SetPool, so the set is emptied here, before the members are
    // destroyed.
    m_Taken.reset();
}

MemoryPool& RenderBufferManager::ListPool()
{
    if (m_ListPool == nullptr)
    {
        m_ListPool = std::make_unique<MemoryPool>(false, "mempoolalloc", int(sizeof(FreeNode)), kPoolChunkBytes);
    }
    return *m_ListPool;
}

size_t RenderBufferManager::GetFreeCount() const
{
    return m_FreeCount;
}

size_t RenderBufferManager::GetTakenCount() const
{
    return m_Taken->ids.size();
}

// A missing neighbour means that the node is at an end of the list, so the head or tail is updated
// instead. The node's memory goes back to the pool, so callers must read its fields beforehand.
void RenderBufferManager::RemoveFreeNode(FreeNode* node)
{
    (node->previous != nullptr ? node->previous->next : m_FreeHead) = node->next;
    (node->next != nullptr ? node->next->previous : m_FreeTail) = node->previous;
    --m_FreeCount;
    m_ListPool->Deallocate(node);
}

// Returns null for an unsupported sample count, an unsuitable cube size, a size below 1 that no
// camera can resolve, or a failed creation. A returned texture stays taken until ReleaseTempBuffer
// or Cleanup.
RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                                  int32_t colorFormat, uint32_t flags, int32_t readWrite,
                                                  int32_t antiAliasing)
{
    // Default formats are resolved before the search, because pooled textures were created with
    // the resolved format and would not match the symbolic one.
    if (HasGfxDevice())
    {
        if (colorFormat == RenderTexture::kFormatDefaultHDR)
        {
            colorFormat = GetGfxDevice().GetDefaultHDRRTFormat();
        }
        else if (colorFormat == RenderTexture::kFormatDefault)
        {
            colorFormat = GetGfxDevice().GetDefaultRTFormat();
        }
    }
    const int32_t hdrFormat = HasGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : -1;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // 2 asks for sRGB, 0 follows the colour space, and the default HDR format never gets it. With
    // 2 in gamma space srgb is true but srgbStored is false.
    const bool srgb = (readWrite == 2 || (readWrite == 0 && linear)) && colorFormat != hdrFormat;
    // Gamma space keeps every target raw (RenderTexture::SetSRGB), so pooled textures match on the flag
    // they store, not on the one asked for.
    const bool srgbStored = srgb && linear;
    const bool cube = (flags & kCubeMap) != 0;
    if (width < 1 || height < 1)
    {
        if (cube)
        {
            return nullptr;
        }
        int32_t cameraWidth = 0;
        int32_t cameraHeight = 0;
        int32_t pixelRect[4] = {};
        if (!GetRenderTargetCameraSource().GetCurrentCamera(cameraWidth, cameraHeight, pixelRect))
        {
            return nullptr;
        }
        // Negated in 64 bits: the most negative side has no 32-bit negation.
        width = width < 0 ? int32_t(int64_t(cameraWidth) / -int64_t(width)) : cameraWidth;
        height = height < 0 ? int32_t(int64_t(cameraHeight) / -int64_t(height)) : cameraHeight;
    }
    if (cube && (width != height || !IsPowerOfTwoBufferSide(width)))
    {
        return nullptr;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
    {
        return nullptr;
    }
    const int32_t dimension = cube ? 4 : 2;
    const bool depthHint = (flags & kDepthSurfaceHint) != 0;

    // The list runs from the oldest release to the newest, so the match that has waited longest is
    // taken. Entries whose texture is gone are passed over and stay until a collection removes
    // them.
    for (FreeNode* node = m_FreeHead; node != nullptr; node = node->next)
    {
        RenderTexture* texture = FindRenderTexture(node->instanceID);
        if (texture == nullptr)
        {
            continue;
        }
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGB() != srgbStored ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceHint() != depthHint ||
            texture->GetWidth() != width || texture->GetHeight() != height)
        {
            continue;
        }
        RemoveFreeNode(node);
        m_Taken->ids.insert(texture->GetInstanceID());
        GLTextureSettings& settings = texture->GetSettings();
        // The previous user may have changed the sampling settings, so they return to the defaults
        // before the next one gets the texture.
        settings = GLTextureSettings();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        if ((flags & kDiscardOnReuse) != 0)
        {
            texture->SetCreatedFromScript(true);
            texture->DiscardContents(true, true);
        }
        return texture;
    }

    Object* object = CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture);
    if (object == nullptr)
    {
        return nullptr;
    }
    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(object);
    texture->Reset();
    texture->SetHideFlags(61);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    // The properties set here are the ones the search compares. A new one has to be added in both
    // places, or a reused texture could differ from what was asked for.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGB(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceHint(depthHint);
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    m_Taken->ids.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
    {
        return;
    }
    const int32_t id = texture->GetInstanceID();
    auto found = m_Taken->ids.find(id);
    // Releasing the same texture twice ends here as well, since the first release already took its
    // ID out of the set. This keeps an ID from entering the free list twice.
    if (found == m_Taken->ids.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    m_Taken->ids.erase(found);
    FreeNode* node = static_cast<FreeNode*>(ListPool().Allocate(sizeof(FreeNode)));
    node->previous = m_FreeTail;
    node->next = nullptr;
    node->releaseFrame = m_CurrentFrame;
    node->instanceID = id;
    (m_FreeTail != nullptr ? m_FreeTail->next : m_FreeHead) = node;
    m_FreeTail = node;
    ++m_FreeCount;
}

// With frames at 15, a texture released in frame 100 survives through frame 115 and is deleted in
// frame 116, at age 16. A negative age counts as expired too.
void RenderBufferManager::GarbageCollect(int32_t frames)
{
    ++m_CurrentFrame;
    for (FreeNode* node = m_FreeHead; node != nullptr;)
    {
        // Read first, because the node may go back to the pool below.
        FreeNode* next = node->next;
        const int32_t age = m_CurrentFrame - node->releaseFrame;
        if (age > frames || age < 0)
        {
            const int32_t id = node->instanceID;
            RemoveFreeNode(node);
            if (RenderTexture* texture = FindRenderTexture(id); texture != nullptr)
            {
                DeleteObjectNow(texture);
            }
        }
        node = next;
    }
}

// Deletes taken textures as well as free ones, so pointers that callers still hold are invalid
// afterwards.
void RenderBufferManager::Cleanup()
{
    while (m_FreeHead != nullptr)
    {
        const int32_t id = m_FreeHead->instanceID;
        RemoveFreeNode(m_FreeHead);
        if (RenderTexture* texture = FindRenderTexture(id); texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
    }
    while (!m_Taken->ids.empty())
    {
        const int32_t id = *m_Taken->ids.begin();
        m_Taken->ids.erase(m_Taken->ids.begin());
        if (RenderTexture* texture = FindRenderTexture(id); texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
    }
}

// Creates the manager on first use, and again if it is asked for after DestroyRenderBufferManager.
RenderBufferManager& GetRenderBufferManager()
{
    if (g_RenderBufferManager == nullptr)
    {
        g_RenderBufferManager = std::make_unique<RenderBufferManager>();
    }
    return *g_RenderBufferManager;
}

void CreateRenderBufferManager()
{
    GetRenderBufferManager();
}

void DestroyRenderBufferManager()
{
    if (g_RenderBufferManager != nullptr)
    {
        g_RenderBufferManager->Cleanup();
        g_RenderBufferManager.reset();
    }
}

void AgeTemporaryRenderBuffers()
{
    if (g_RenderBufferManager != nullptr)
    {
        g_RenderBufferManager->GarbageCollect(15);
    }
}

// The collection advances the frame before it measures ages, so even a texture released just now
// has age 1 and exceeds the limit of 0. Taken textures stay.
void ReleaseTemporaryRenderTextures()
{
    if (g_RenderBufferManager != nullptr)
    {
        g_RenderBufferManager->GarbageCollect(0);
    }
}

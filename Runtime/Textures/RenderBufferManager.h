#pragma once

#include <cstdint>
#include <memory>

class MemoryPool;
class RenderTexture;

// The pool of short-lived render textures that cameras, image effects, grab passes and scripts
// take every frame. A released texture waits in the free list with its release frame; a later
// request with the same description takes it again, and the aging step deletes textures that
// stayed free too long. Main thread only.
class RenderBufferManager
{
public:
    // Request flags.
    static constexpr uint32_t kCubeMap = 1;
    // A texture handed out again is marked as made from script and its contents are discarded.
    static constexpr uint32_t kDiscardOnReuse = 2;
    static constexpr uint32_t kDepthSurfaceHint = 4;

    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A side below 1 comes from the current camera: -n is its side divided by n. None for a
    // request that cannot be served. The texture is created on the GPU when first used.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                 uint32_t flags, int32_t readWrite, int32_t antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // One frame passes; free textures older than `frames` are deleted.
    void GarbageCollect(int32_t frames);
    // Deletes every pooled and taken texture.
    void Cleanup();

    int32_t GetCreatedCount() const { return m_CreatedCount; }

    int32_t GetCurrentFrame() const { return m_CurrentFrame; }

    size_t GetFreeCount() const;
    size_t GetTakenCount() const;

private:
    struct FreeNode;
    struct TakenSet;

    void RemoveFreeNode(FreeNode* node);
    MemoryPool& ListPool();

    FreeNode* m_FreeHead = nullptr;
    FreeNode* m_FreeTail = nullptr;
    size_t m_FreeCount = 0;
    std::unique_ptr<MemoryPool> m_ListPool;
    std::unique_ptr<MemoryPool> m_SetPool;
    std::unique_ptr<TakenSet> m_Taken;
    int32_t m_CreatedCount = 0;
    int32_t m_CurrentFrame = 0;
};

// The process-wide pool; made by CreateRenderBufferManager (or on first use). Destroying it deletes
// every texture it holds.
RenderBufferManager& GetRenderBufferManager();
void CreateRenderBufferManager();
void DestroyRenderBufferManager();
// The per-frame aging step (15 frames) and the memory clean-up (every released texture).
void AgeTemporaryRenderBuffers();
void ReleaseTemporaryRenderTextures();

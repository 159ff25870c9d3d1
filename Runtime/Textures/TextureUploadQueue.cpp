#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <vector>

// The textures the loading thread has read wait here for the main thread's upload. Entries are
// instance ids, never pointers: a texture destroyed while queued, or while a drain runs without
// the mutex, is simply not found again.
//
// Two mutexes: the queue's own guards only the list and is held briefly (a texture's clean-up takes
// it under the object-creation lock); the upload gate is what the loading thread waits on while a
// large batch uploads. The drain looks textures up under the gate, never under the list's mutex,
// so the lock order is gate, object-creation lock, list, with no cycle.
namespace
{
Mutex& UploadQueueMutex()
{
    static Mutex mutex;
    return mutex;
}

Mutex& UploadGateMutex()
{
    static Mutex mutex;
    return mutex;
}

std::vector<InstanceID>& UploadQueue()
{
    static std::vector<InstanceID> queue;
    return queue;
}

PendingUploadObserver g_PendingUploadObserver = nullptr;

Texture2D* FindQueuedTexture(InstanceID id)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* object = InstanceIDToObject(id, true);
    return object != nullptr && object->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(object) : nullptr;
}

void ReloadTexturesAfterDeviceReset()
{
    Texture::ReloadAll(true, true, false, true);
}

void InstallTexture2DHooks()
{
    GetLoadingHooks().uploadPendingTextures = &ProcessPendingTextureUploads;
    GetGlobalCallbacks().graphicsDeviceReset.Register(&ReloadTexturesAfterDeviceReset);
}

void RemoveTexture2DHooks()
{
    if (GetLoadingHooks().uploadPendingTextures == &ProcessPendingTextureUploads)
    {
        GetLoadingHooks().uploadPendingTextures = nullptr;
    }
    GetGlobalCallbacks().graphicsDeviceReset.Unregister(&ReloadTexturesAfterDeviceReset);
}
} // namespace

void AddPendingTextureUpload(Texture2D& texture)
{
    {
        ScopedMutexLock gate(UploadGateMutex());
        ScopedMutexLock lock(UploadQueueMutex());
        UploadQueue().push_back(texture.GetInstanceID());
    }
    // Gives the main thread a chance at the mutex between reads.
    ThreadSleep(0.001);
}

void RemovePendingTextureUpload(Texture2D& texture)
{
    const InstanceID id = texture.GetInstanceID();
    ScopedMutexLock lock(UploadQueueMutex());
    for (InstanceID& entry : UploadQueue())
    {
        if (entry == id)
        {
            entry = 0;
        }
    }
}

size_t GetPendingTextureUploadCount()
{
    ScopedMutexLock lock(UploadQueueMutex());
    return UploadQueue().size();
}

void SetPendingUploadObserver(PendingUploadObserver observer)
{
    g_PendingUploadObserver = observer;
}

void ProcessPendingTextureUploads()
{
    Mutex& gate = UploadGateMutex();
    gate.Lock();
    std::vector<InstanceID> pending;
    {
        ScopedMutexLock lock(UploadQueueMutex());
        pending.swap(UploadQueue());
    }
    uint64_t bytes = 0;
    for (InstanceID id : pending)
    {
        if (Texture2D* texture = FindQueuedTexture(id); texture != nullptr && texture->GetPixelStore() != nullptr)
        {
            bytes += texture->GetPixelStore()->GetDataSize();
        }
    }
    const bool holdGate = bytes > Texture2D::kLargePendingUploadBytes;
    if (!holdGate)
    {
        gate.Unlock();
    }
    if (g_PendingUploadObserver != nullptr)
    {
        g_PendingUploadObserver(holdGate);
    }
    for (InstanceID id : pending)
    {
        if (Texture2D* texture = FindQueuedTexture(id); texture != nullptr && texture->GetPixelStore() != nullptr)
        {
            texture->UploadTexture(false);
        }
    }
    if (holdGate)
    {
        gate.Unlock();
    }
}

namespace
{
const bool g_TextureHooksRegistered = []
{
    RegisterClassImplementation(Texture2D::kClassID,
                                ClassImplementation{&ProduceObject<Texture2D>, int32_t(sizeof(Texture2D)),
                                                    &InstallTexture2DHooks, nullptr, &RemoveTexture2DHooks});
    return true;
}();
} // namespace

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
// instance ids, never pointers: a texture destroyed while queued is simply not found again.
//
// Two mutexes: the queue's own guards only the lists and is held briefly (a texture's clean-up takes
// it under the object-creation lock); the upload gate is what the loading thread waits on while a
// large batch uploads. The loading thread queues under the persistent manager's integration mutex,
// so the order there is integration mutex, gate, list. The drain therefore never looks a texture
// up while it holds the gate (a lookup of a texture still waiting for integration takes the
// integration mutex): it resolves the ids first and, under the gate, only uploads.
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

// The ids the running drain took out of the queue, guarded by the queue's mutex. A texture destroyed
// while the drain runs clears its id here as in the queue, so the drain skips its resolved pointer.
std::vector<InstanceID>* g_DrainingUploads = nullptr;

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
    for (std::vector<InstanceID>* list : {&UploadQueue(), g_DrainingUploads})
    {
        if (list == nullptr)
        {
            continue;
        }
        for (InstanceID& entry : *list)
        {
            if (entry == id)
            {
                entry = 0;
            }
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
    std::vector<InstanceID> pending;
    std::vector<InstanceID>* outerDrain = nullptr;
    {
        ScopedMutexLock lock(UploadQueueMutex());
        pending.swap(UploadQueue());
        outerDrain = g_DrainingUploads;
        g_DrainingUploads = &pending;
    }
    // Resolved without the gate: the lookup may wait on the integration mutex, which the loading
    // thread holds while it waits on the gate.
    std::vector<Texture2D*> textures(pending.size(), nullptr);
    uint64_t bytes = 0;
    for (size_t i = 0; i < pending.size(); ++i)
    {
        InstanceID id = 0;
        {
            ScopedMutexLock lock(UploadQueueMutex());
            id = pending[i];
        }
        if (Texture2D* texture = FindQueuedTexture(id); texture != nullptr && texture->GetPixelStore() != nullptr)
        {
            textures[i] = texture;
            bytes += texture->GetPixelStore()->GetDataSize();
        }
    }
    Mutex& gate = UploadGateMutex();
    const bool holdGate = bytes > Texture2D::kLargePendingUploadBytes;
    if (holdGate)
    {
        gate.Lock();
    }
    if (g_PendingUploadObserver != nullptr)
    {
        g_PendingUploadObserver(holdGate);
    }
    for (size_t i = 0; i < pending.size(); ++i)
    {
        bool queued = false;
        {
            ScopedMutexLock lock(UploadQueueMutex());
            queued = pending[i] != 0;
        }
        if (Texture2D* texture = textures[i]; queued && texture != nullptr && texture->GetPixelStore() != nullptr)
        {
            texture->UploadTexture(false);
        }
    }
    if (holdGate)
    {
        gate.Unlock();
    }
    ScopedMutexLock lock(UploadQueueMutex());
    g_DrainingUploads = outerDrain;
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

/*
 * Supplies the do-nothing defaults of the loading backend and the process-wide access to the
 * current backend and hooks. Loading code calls GetLoadingBackend each time it needs one and gets
 * the default until another is set. The file-existence query is the one default that does real
 * work, by asking the file system.
 */
#include "Runtime/Loading/LoadingBackend.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Serialize/MachTimebase.h"

#include <algorithm>

void LoadingProgress::ObjectRead(Object& object)
{
    // With a total of 4 and a maximum of 0.9, the second read stores 0.45; a fifth read leaves the
    // count at 4.
    objectsRead = std::min(objectsRead + 1.0f, totalObjects);
    if (progress != nullptr)
    {
        progress->store(totalObjects > 0.0f ? objectsRead * maxProgress / totalObjects : 1.0f,
                        std::memory_order_release);
    }
    if (perObject != nullptr)
    {
        perObject(object, userData);
    }
}

void LoadingBackend::LoadObjectsThreaded(const InstanceID*, size_t, LoadingProgress&) {}

void LoadingBackend::LoadFileCompletelyThreaded(const char*, const int64_t*, size_t, dynamic_array<InstanceID>*, bool,
                                                LoadingProgress&)
{
}

void LoadingBackend::QueueObjectsAwaitingIntegration(InstanceIDQueue&) {}

void LoadingBackend::IntegrateThreadedObject(InstanceID)
{
    // The lock must be released even with nothing to integrate, because IntegrateQueuedObjects
    // takes it again after this call.
    UnlockIntegration();
}

InstanceID LoadingBackend::GetInstanceIDForPathAndLocalID(const char*, int64_t)
{
    return 0;
}

Object* LoadingBackend::ReadObjectThreaded(InstanceID)
{
    return nullptr;
}

void LoadingBackend::ListObjectsInFile(const char*, dynamic_array<int64_t>&, dynamic_array<int32_t>&) {}

void LoadingBackend::MoveToAwakeQueue(const InstanceID*, size_t, LoadedObjectQueue&) {}

bool LoadingBackend::IsExternalStreamPath(const char*)
{
    return false;
}

void LoadingBackend::UnloadStream(const char*, int32_t) {}

void LoadingBackend::UnloadUnusedSerializedFiles() {}

bool LoadingBackend::IsFileCreated(const char* path)
{
    return ::IsFileCreated(path);
}

namespace
{
LoadingBackend g_DefaultBackend;
std::atomic<LoadingBackend*> g_Backend{nullptr};
} // namespace

void SetLoadingBackend(LoadingBackend* backend)
{
    g_Backend.store(backend, std::memory_order_release);
}

LoadingBackend& GetLoadingBackend()
{
    // Pairs with the release store, so a thread that sees the pointer also sees the backend's
    // finished construction.
    LoadingBackend* backend = g_Backend.load(std::memory_order_acquire);
    return backend != nullptr ? *backend : g_DefaultBackend;
}

LoadingHooks& GetLoadingHooks()
{
    static LoadingHooks hooks;
    return hooks;
}

float TicksToReportMilliseconds(uint64_t ticks)
{
    // For example, 2,500,000 nanoseconds become 0.0025 and then 2.5.
    return static_cast<float>(static_cast<double>(MachTicksToNanoseconds(ticks)) * 1e-9) * 1000.0f;
}

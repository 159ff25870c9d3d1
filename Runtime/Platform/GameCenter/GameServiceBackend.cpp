#include "Runtime/Platform/GameCenter/GameServiceBackend.h"

#include <atomic>
#include <mutex>

namespace
{
// Handlers on the service's threads read the backend too.
std::atomic<GameServiceBackend*> g_Backend{nullptr};
std::atomic<bool> g_LookedUp{false};
GameServiceLoader g_Loader = nullptr;

std::mutex& LookupMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
} // namespace

void SetGameServiceLoader(GameServiceLoader loader)
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    g_Loader = loader;
    g_Backend = nullptr;
    g_LookedUp = false;
}

bool LoadGameKit()
{
    if (!g_LookedUp.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(LookupMutex());
        if (!g_LookedUp.load(std::memory_order_relaxed))
        {
            g_Backend = g_Loader != nullptr ? g_Loader() : nullptr;
            g_LookedUp.store(true, std::memory_order_release);
        }
    }
    return g_Backend.load() != nullptr;
}

GameServiceBackend* GetGameServiceBackend()
{
    GameServiceBackend* backend = g_Backend.load();
    if (backend == nullptr)
    {
        LoadGameKit();
        backend = g_Backend.load();
    }
    return backend;
}

void SetGameServiceBackend(GameServiceBackend* backend)
{
    std::lock_guard<std::mutex> lock(LookupMutex());
    g_Backend = backend;
    g_LookedUp = true;
}

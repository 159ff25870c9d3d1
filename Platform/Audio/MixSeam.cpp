/*
 * Keeps one locked record of kit calls by name and hands out forced results, so tests can see what
 * the engine called and make a call fail. An entry point reaches Enter through the VORLAMIX_SEAM
 * macro only while g_Enabled is set, and a result other than OK makes it return at once. Enable
 * must come first, as it empties what ForceResult and SetLogging set up. A second lock and a
 * condition variable let AwaitOpened sleep until the loader reports a finished open through
 * NoteOpenFinished.
 */
#include "Platform/Audio/MixSeam.h"

#include "Platform/Audio/MixSystem.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace VorlaMix
{
namespace Seam
{
namespace
{
struct Forced
{
    VORLAMIX_RESULT result;
    bool always;
};

struct State
{
    std::mutex lock;
    std::map<std::string, int> counts;
    std::map<std::string, Forced> forced;
    std::vector<std::string> log;
    bool logging = false;
    int total = 0;
};

State& GetState()
{
    // Built on the first call, so the lock and the maps exist whichever static initializer asks
    // first.
    static State state;
    return state;
}

struct OpenWaiters
{
    std::mutex lock;
    std::condition_variable finished;
};

OpenWaiters& GetOpenWaiters()
{
    static OpenWaiters waiters;
    return waiters;
}
} // namespace

namespace Detail
{
std::atomic<bool> g_Enabled{false};

VORLAMIX_RESULT Enter(const char* name)
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    // Counted and logged before the forced result is looked up, so a call that is forced to fail
    // still counts.
    ++state.counts[name];
    ++state.total;
    if (state.logging)
    {
        state.log.emplace_back(name);
    }
    const auto forced = state.forced.find(name);
    if (forced == state.forced.end())
    {
        return VORLAMIX_OK;
    }
    const VORLAMIX_RESULT result = forced->second.result;
    if (!forced->second.always)
    {
        state.forced.erase(forced);
    }
    return result;
}
} // namespace Detail

void Enable(bool enabled)
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    // Cleared when turning off as well, so counts must be read before Enable(false).
    state.counts.clear();
    state.forced.clear();
    state.log.clear();
    state.logging = false;
    state.total = 0;
    Detail::g_Enabled.store(enabled, std::memory_order_relaxed);
}

bool IsEnabled()
{
    return Detail::g_Enabled.load(std::memory_order_relaxed);
}

int CallCount(const char* name)
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    const auto found = state.counts.find(name);
    return found == state.counts.end() ? 0 : found->second;
}

int TotalCalls()
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.total;
}

void SetLogging(bool logging)
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.logging = logging;
}

std::vector<std::string> Log()
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.log;
}

void ForceResult(const char* name, VORLAMIX_RESULT result, bool always)
{
    State& state = GetState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.forced[name] = Forced{result, always};
}

void RaiseDeviceListChanged(System* system)
{
    if (system != nullptr)
    {
        static_cast<SystemImpl*>(system)->RequestDeviceListCallback();
    }
}

uint64_t OutputBlocksTaken(System* system)
{
    return system != nullptr ? static_cast<SystemImpl*>(system)->OutputBlocksTaken() : 0;
}

bool AwaitOpened(Sound* sound, double seconds)
{
    if (sound == nullptr)
    {
        return false;
    }
    // Goes through getOpenState, so with the seam on each check counts as a call. It runs under
    // waiters.lock and must not take the system's m_Lock, which Open holds when it calls
    // NoteOpenFinished.
    auto opened = [sound]
    {
        VORLAMIX_OPENSTATE state = VORLAMIX_OPENSTATE_LOADING;
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        // An open that failed also counts as finished.
        return state != VORLAMIX_OPENSTATE_LOADING;
    };
    OpenWaiters& waiters = GetOpenWaiters();
    std::unique_lock<std::mutex> hold(waiters.lock);
    return waiters.finished.wait_for(hold, std::chrono::duration<double>(seconds), opened);
}

namespace Detail
{
void NoteOpenFinished()
{
    OpenWaiters& waiters = GetOpenWaiters();
    {
        // Taken so a waiter between its check and its wait does not miss the wake.
        std::lock_guard<std::mutex> hold(waiters.lock);
    }
    waiters.finished.notify_all();
}
} // namespace Detail
} // namespace Seam
} // namespace VorlaMix

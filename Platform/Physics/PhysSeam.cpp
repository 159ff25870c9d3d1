/*
 * Keeps a mutex-guarded list of forced failures that TakeFailure searches by name, oldest first,
 * using up a one-shot entry on its first match.
 */
#include "Platform/Physics/PhysSeam.h"

#include <mutex>
#include <string>
#include <vector>

namespace VorlaPhys
{
namespace Seam
{
namespace Detail
{
std::atomic<bool> g_Enabled{false};
} // namespace Detail

namespace
{
struct Forced
{
    std::string name;
    bool always;
};

std::mutex g_Mutex;
std::vector<Forced> g_Forced;
} // namespace

void Enable(bool enabled)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Forced.clear();
    Detail::g_Enabled.store(enabled, std::memory_order_relaxed);
}

// Call Enable(true) first: Enable empties the list, so a failure queued before it is lost. Two
// one-shot entries of one name fail two calls.
void ForceFailure(const char* name, bool always)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Forced.push_back(Forced{name, always});
}

bool Detail::TakeFailure(const char* name)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    for (auto it = g_Forced.begin(); it != g_Forced.end(); ++it)
    {
        if (it->name == name)
        {
            if (!it->always)
            {
                g_Forced.erase(it);
            }
            return true;
        }
    }
    return false;
}
} // namespace Seam
} // namespace VorlaPhys

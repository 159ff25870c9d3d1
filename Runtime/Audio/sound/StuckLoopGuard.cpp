/*
 * Times a waiting loop from the guard's construction and ends the process once the limit is
 * passed. The clock and the exit are process-wide atomics read at each use, so a replacement also
 * reaches guards that already exist, though their start time stays as taken.
 */
#include "Runtime/Audio/sound/StuckLoopGuard.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/TimeSinceStartup.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
// The program ends at once: static destructors would run into the kit and the engine mid-loop.
void ExitNow(int status)
{
    // _Exit does not flush the stdio buffers, so the report printed just before would be lost
    // without this.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

std::atomic<StuckLoopGuard::Clock> g_Clock{&GetTimeSinceStartup};
std::atomic<StuckLoopGuard::Exit> g_Exit{&ExitNow};
} // namespace

StuckLoopGuard::StuckLoopGuard(const char* file, int line)
    : m_File(file)
    , m_Line(line)
    , m_Start(g_Clock.load(std::memory_order_relaxed)())
{
}

void StuckLoopGuard::Check() const
{
    // Exactly 15 seconds still passes.
    if (g_Clock.load(std::memory_order_relaxed)() - m_Start <= kLimitSeconds)
    {
        return;
    }
    const EngineString message = FormatString("Stuck in loop at %s line %d", m_File, m_Line);
    LogToConsole("%s\n", message.c_str());
    ErrorString(message.c_str());
    // A replaced exit may return; Check then returns to the loop as well.
    g_Exit.load(std::memory_order_relaxed)(1);
}

void StuckLoopGuard::SetClock(Clock clock)
{
    g_Clock.store(clock != nullptr ? clock : &GetTimeSinceStartup, std::memory_order_relaxed);
}

void StuckLoopGuard::SetExit(Exit exit)
{
    g_Exit.store(exit != nullptr ? exit : &ExitNow, std::memory_order_relaxed);
}

#pragma once

#include <chrono>
#include <cstdint>

// System.Diagnostics.Stopwatch of the class library: elapsed time on the monotonic clock, summed
// over the spans between Start and Stop. A new stopwatch is stopped and reads 0.
namespace Managed
{
class Stopwatch
{
public:
    void Start()
    {
        if (!m_Running)
        {
            m_Running = true;
            m_StartedAt = Clock::now();
        }
    }

    void Stop()
    {
        if (m_Running)
        {
            m_Elapsed += Clock::now() - m_StartedAt;
            m_Running = false;
        }
    }

    void Reset()
    {
        m_Running = false;
        m_Elapsed = Clock::duration::zero();
    }

    bool get_IsRunning() const { return m_Running; }

    int64_t get_ElapsedMilliseconds() const
    {
        Clock::duration total = m_Elapsed;
        if (m_Running)
        {
            total += Clock::now() - m_StartedAt;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
    }

private:
    using Clock = std::chrono::steady_clock;

    bool m_Running = false;
    Clock::time_point m_StartedAt{};
    Clock::duration m_Elapsed = Clock::duration::zero();
};
} // namespace Managed

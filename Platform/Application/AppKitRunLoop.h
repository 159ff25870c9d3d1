#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Our application kit's run loop pieces: the main queue of closures and delayed calls, and the
// display link that paces frames. The headless backend drives them with virtual ticks; the windowed
// backend drives the same objects from a 60 Hz monotonic timer.
namespace VorlaKit
{
class MainQueue
{
public:
    using Block = std::function<void()>;

    // The application's main queue, which the run loop drains at every vertical blank.
    static MainQueue& Main();

    void Post(Block block);
    // Runs after `delayTicks` further drains (0: on the next drain, after the plain blocks).
    void PostDelayed(Block block, int delayTicks);
    // Runs what is queued now; blocks posted while draining wait for the next drain.
    void Drain();

    bool IsEmpty() const { return m_Blocks.empty() && m_Delayed.empty(); }

private:
    struct DelayedBlock
    {
        Block block;
        int ticksLeft;
    };

    std::vector<Block> m_Blocks;
    std::vector<DelayedBlock> m_Delayed;
};

// Fires its target on every `frameInterval`-th vertical blank while not paused.
class DisplayLink
{
public:
    explicit DisplayLink(std::function<void()> target)
        : m_Target(std::move(target))
    {
    }

    void SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }

    int GetFrameInterval() const { return m_FrameInterval; }

    void SetPaused(bool paused) { m_Paused = paused; }

    bool IsPaused() const { return m_Paused; }

    // One vertical blank (a 60 Hz timer tick, or a virtual tick in headless runs).
    void VerticalBlank();

    int64_t GetFiredCount() const { return m_Fired; }

private:
    std::function<void()> m_Target;
    int m_FrameInterval = 1;
    int m_BlanksSinceFire = 0;
    bool m_Paused = false;
    int64_t m_Fired = 0;
};
} // namespace VorlaKit

/*
 * Queues closures for the next drain or a later one, and divides vertical blanks into frame
 * callbacks.
 */
#include "Platform/Application/AppKitRunLoop.h"

#include <utility>

namespace VorlaKit
{
MainQueue& MainQueue::Main()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::Post(Block block)
{
    m_Blocks.push_back(std::move(block));
}

void MainQueue::PostDelayed(Block block, int delayTicks)
{
    m_Delayed.push_back({std::move(block), delayTicks < 0 ? 0 : delayTicks});
}

void MainQueue::Drain()
{
    std::vector<Block> now;
    now.swap(m_Blocks);
    std::vector<Block> due;
    for (size_t i = 0; i < m_Delayed.size();)
    {
        // Tested before the decrement: a delay of 2 is counted down on two drains and runs on the
        // third.
        if (m_Delayed[i].ticksLeft-- <= 0)
        {
            due.push_back(std::move(m_Delayed[i].block));
            m_Delayed.erase(m_Delayed.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }
    // Runs from local vectors, so a block can post more without disturbing these loops.
    for (Block& block : now)
    {
        block();
    }
    for (Block& block : due)
    {
        block();
    }
}

void DisplayLink::VerticalBlank()
{
    if (m_Paused)
    {
        return;
    }
    // With an interval of 2, the first blank only counts and the second fires; paused blanks are
    // not counted.
    if (++m_BlanksSinceFire < m_FrameInterval)
    {
        return;
    }
    m_BlanksSinceFire = 0;
    ++m_Fired;
    if (m_Target)
    {
        m_Target();
    }
}
} // namespace VorlaKit

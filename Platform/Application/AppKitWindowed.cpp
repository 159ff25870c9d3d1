/*
 * Turns window events into ordered life-cycle steps and paces vertical blanks. Choosing the steps
 * is kept apart from applying them, so the choice needs no application. The timer carries its
 * schedule from one call to the next.
 */
#include "Platform/Application/AppKitWindowed.h"

#include <algorithm>

namespace VorlaKit
{
std::vector<LifeCycleStep> LifeCycleStepsForWindowEvent(WindowEventKind kind)
{
    switch (kind)
    {
        case WindowEventKind::FocusGained:
            return {LifeCycleStep::BecomeActive};
        case WindowEventKind::FocusLost:
            return {LifeCycleStep::ResignActive};
        case WindowEventKind::Minimized:
            return {LifeCycleStep::ResignActive, LifeCycleStep::EnterBackground};
        case WindowEventKind::Restored:
            return {LifeCycleStep::EnterForeground, LifeCycleStep::BecomeActive};
        case WindowEventKind::Closed:
            return {LifeCycleStep::Terminate};
    }
    // Reached only by a value outside the enumeration, which causes no steps.
    return {};
}

void ApplyLifeCycleStep(Application& application, LifeCycleStep step)
{
    switch (step)
    {
        case LifeCycleStep::BecomeActive:
            application.BecomeActive();
            break;
        case LifeCycleStep::ResignActive:
            application.ResignActive();
            break;
        case LifeCycleStep::EnterBackground:
            application.EnterBackground();
            break;
        case LifeCycleStep::EnterForeground:
            application.EnterForeground();
            break;
        case LifeCycleStep::Terminate:
            application.Terminate();
            break;
    }
}

VerticalBlankTimer::Clock::time_point VerticalBlankTimer::NextBlank(Clock::time_point now)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    // A call less than a period late keeps the old schedule, so small delays do not add up. With a
    // blank due at 100 ms, a call at 110 gives about 116.7, while one at 120 starts over and gives
    // about 136.7.
    if (!m_Started || m_Next + period < now)
    {
        m_Started = true;
        m_Next = now;
    }
    m_Next += period;
    return m_Next;
}
} // namespace VorlaKit

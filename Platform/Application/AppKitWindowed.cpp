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

bool TouchTracker::Down(int64_t id, double x, double y, double time, TouchEvent& event)
{
    return Change(id, x, y, time, kTouchBegan, event);
}

bool TouchTracker::Move(int64_t id, double x, double y, double time, TouchEvent& event)
{
    return Change(id, x, y, time, kTouchMoved, event);
}

bool TouchTracker::Up(int64_t id, double x, double y, double time, TouchEvent& event)
{
    return Change(id, x, y, time, kTouchEnded, event);
}

bool TouchTracker::Change(int64_t id, double x, double y, double time, int32_t phase, TouchEvent& event)
{
    auto found = std::find_if(m_Active.begin(), m_Active.end(), [id](const Touch& touch) { return touch.id == id; });
    if (phase == kTouchBegan)
    {
        if (found != m_Active.end())
        {
            return false;
        }
        Touch touch;
        touch.id = id;
        touch.x = touch.previousX = x;
        touch.y = touch.previousY = y;
        m_Active.push_back(touch);
        found = m_Active.end() - 1;
    }
    else if (found == m_Active.end())
    {
        return false;
    }
    for (Touch& touch : m_Active)
    {
        touch.phase = kTouchStationary;
    }
    found->previousX = found->x;
    found->previousY = found->y;
    found->x = x;
    found->y = y;
    found->phase = phase;
    found->timestamp = time;
    event.allTouches = m_Active;
    event.timestamp = time;
    if (phase == kTouchEnded)
    {
        m_Active.erase(found);
    }
    return true;
}

VerticalBlankTimer::Clock::time_point VerticalBlankTimer::NextBlank(Clock::time_point now)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    if (!m_Started || m_Next + period < now)
    {
        m_Started = true;
        m_Next = now;
    }
    m_Next += period;
    return m_Next;
}
} // namespace VorlaKit

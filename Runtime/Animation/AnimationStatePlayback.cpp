// The playback half of AnimationState: time, wrapping, event scans, fades and the clip hook. Apart
// from the script-object half because it needs the clip and the time manager.
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Time/TimeReadings.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A fade whose length is at most this reaches its target in one step.
constexpr double kShortestFade = 0.001;
constexpr float kInstantFadeSpeed = 100000.0f;

bool FireIntoScripts(const AnimationEvent& event, Vorla::Component& component, AnimationState& state)
{
    return FireAnimationEvent(event, component, &state, nullptr, nullptr);
}

// Never null: SetLegacyEventFirer puts FireIntoScripts back when it is given null, so FireEvents
// calls it without a check.
LegacyEventFirer g_EventFirer = &FireIntoScripts;

int Sign(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

// The ping-pong cycle of `t`: which pass over the range it lies in, counting from 0 at the start.
int32_t PingPongCycle(double t, float start, float length)
{
    float cycle = float((t - start) / length);
    if (cycle < 0.0f)
    {
        // Conversion to int truncates towards zero, so a negative value is first moved down by
        // almost one. With start 0 and length 2, t = 3 gives 1.5 and cycle 1, while t = -1 gives
        // -0.5, about -1.5 after the shift, and cycle -1.
        cycle -= 0.99999994f;
    }
    return int32_t(cycle);
}

AnimationState* OwnerOf(AnimationClip::StateLink* link)
{
    // The cast holds only while `link` sits at the very start of ClipLink; a member placed before
    // it would make `owner` read from the wrong address.
    return reinterpret_cast<AnimationState::ClipLink*>(link)->owner;
}
} // namespace

// Maps an unbounded time into the range. The range is half open, so for Loop the stop itself
// becomes the start again, while Once, ClampHold and PingPong can return the stop.
float WrapTime(std::pair<float, float> range, uint32_t wrapMode, float t)
{
    const float start = range.first;
    const float stop = range.second;
    if (t >= start && t < stop)
    {
        return t;
    }
    const float length = stop - start;
    switch (wrapMode)
    {
        case LegacyWrapMode::Once:
        case LegacyWrapMode::ClampHold:
            return t < start ? start : stop;
        case LegacyWrapMode::Loop:
            if (!(length > 0.0f))
            {
                return start;
            }
            // With a range of 1 to 3, t = 6 lies 5 past the start; two whole laps of 2 are taken
            // off and the result is 2.
            return start + (t - start) - length * std::floor((t - start) / length);
        case LegacyWrapMode::PingPong:
        {
            if (!(length > 0.0f))
            {
                return start;
            }
            const float twice = 2.0f * length;
            // The distance from the middle of a there-and-back lap gives the folded time. With a
            // range of 1 to 3, t = 4 is 3 into a lap of 4, 1 away from its middle, so the result
            // is 3 - 1 = 2.
            return start + length - std::fabs((t - start) - twice * std::floor((t - start) / twice) - length);
        }
        default:
            return t;
    }
}

void SetLegacyEventFirer(LegacyEventFirer firer)
{
    g_EventFirer = firer != nullptr ? firer : &FireIntoScripts;
}

// Puts the state back to a stopped, unweighted start on `clip`. With a null clip the previous
// range and name stay as they were. The speed and the range must be set before SetWrapMode, which
// derives the stop time from them.
void AnimationState::Init(const char* name, AnimationClip* clip, uint32_t wrapMode, bool isClone, double currentTime)
{
    m_Flags = uint16_t(m_Flags & ~(kHasEvents | kIsClone));
    if (isClone)
    {
        m_Flags |= kIsClone;
    }
    m_Clip = clip;
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        m_ClipLink.link.InsertBefore(clip->GetStateList());
        m_Name = name != nullptr ? name : "";
        if (clip->HasAnimationEvents())
        {
            m_Flags |= kHasEvents;
        }
    }
    else
    {
        // Left linked, the state would hear a clip it no longer plays.
        m_ClipLink.link.Unlink();
    }
    m_BlendMode = 0;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    // No event is next yet; the refind mark set below makes the first FireEvents look one up from
    // the wrapped time.
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastUpdateTime = currentTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kDestroyWhenStopped | kEndFadeStarted |
                                   kDestroyNextUpdate | kCursorMask));
    MarkCursorRefind();
    SetWrapMode(wrapMode);
    SetTime(0.0);
    m_DirtyFlags = kDirtyBindings | kDirtySort;
}

void AnimationState::Cleanup()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    m_Name.shrink_to_fit();
    // Frees the array only if this state owns it; a shared one is merely let go of.
    ReleaseCurves();
    m_ClipLink.link.Unlink();
    m_ParentName.clear();
    m_ParentName.shrink_to_fit();
    ReleaseScriptObject();
}

// Keeps the unwrapped time in m_Time and its wrapped form beside it. The event cursor belonged to
// the old position, so it has to be looked up again; FireEvents also relies on this mark to notice
// that a handler moved the state.
void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(GetRange(), m_WrapMode, float(time));
    MarkCursorRefind();
}

void AnimationState::SetWrapMode(uint32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(GetRange(), mode, float(m_Time));
    const bool forward = m_Speed >= 0.0f;
    // Only these two modes have an end. For a range of 0 to 2 the stop time is 2 when playing
    // forward and 0 when playing backward; the other modes get an infinity in the direction of
    // play, which is never reached.
    if (mode == LegacyWrapMode::Default || mode == LegacyWrapMode::Once)
    {
        m_StopTime = forward ? m_RangeStop : m_RangeStart;
    }
    else
    {
        m_StopTime = forward ? kInfinity : -kInfinity;
    }
}

void AnimationState::SetEnabled(bool enable)
{
    if (enable && !IsEnabled())
    {
        // Restarts the clock only on the change from disabled to enabled; otherwise the first
        // update would advance by the whole time spent disabled.
        m_LastUpdateTime = ReadTimeManagerCurrentTime();
    }
    if (enable)
    {
        m_Flags |= kEnabled;
    }
    else
    {
        m_Flags = uint16_t(m_Flags & ~kEnabled);
    }
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // Going from 0.2 to 1 over 0.5 seconds gives 1.6 per second. The speed is signed, and FadeStep
    // reads the direction of the fade from that sign.
    const float speed =
        double(length) > kShortestFade ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeSpeed;
    const bool sameTarget = std::fabs(m_FadeTargetWeight - target) <= 0.0001f;
    // A running fade to the same target is never slowed down: one moving at 2 per second keeps
    // that speed when a new call works out at 1.6.
    if (!(IsFading() && sameTarget && std::fabs(m_FadeSpeed) > std::fabs(speed)))
    {
        m_FadeSpeed = speed;
    }
    // With the weight already at its target the speed is zero and FadeStep would never see the
    // target passed. The large speed makes the next step overshoot and clamp, so the fade ends and
    // a requested stop takes place.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
    {
        m_FadeSpeed = kInstantFadeSpeed;
    }
    m_FadeTargetWeight = target;
    // Clearing kEndFadeStarted lets the end-of-clip fade start again after this one; UpdateFade
    // sets the flag anew after its own call here.
    m_Flags = uint16_t((m_Flags & ~(kFading | kStopWhenFaded | kEndFadeStarted)) | kFading);
    if (stopWhenFaded)
    {
        m_Flags |= kStopWhenFaded;
    }
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    // The old fade speed and target stay in their fields, but they count only while kFading is
    // set, so clearing the flag is enough to drop the fade.
    m_Flags = uint16_t(m_Flags & ~(kFading | kStopWhenFaded | kEndFadeStarted));
    if (stopWhenFaded)
    {
        m_Flags |= kStopWhenFaded;
    }
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared below: stopping a state that is not enabled does
    // not mark it for destruction.
    if (IsEnabled() && (m_Flags & kDestroyWhenStopped) != 0)
    {
        m_Flags |= kDestroyNextUpdate;
    }
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded));
    SetTime(0.0);
}

int32_t AnimationState::EventCount() const
{
    return m_Clip != nullptr ? int32_t(m_Clip->GetEvents().size()) : 0;
}

// Fires the events from the cursor to `to`, inclusive, in one direction. Returns true when the
// scan ran to its end and false when a handler upset it, in which case the caller must not scan a
// second leg. `r`, `b` and `mirrored` turn an event's time in the range back into an unwrapped
// one: b + (eventTime - r), or b - (eventTime - r) where the two run in opposite directions.
bool AnimationState::FireEvents(Vorla::Component& component, Direction direction, float to, float r, double b,
                                bool mirrored)
{
    const bool up = direction == Direction::kUp;
    // The search relies on events sorted by time. With events at 0.5 and 1.0 and a wrapped time of
    // 0.7, an upward scan starts at index 1 and a downward one at index 0.
    if ((m_Flags & kCursorMask) == kCursorRefind)
    {
        const AnimationClip::List<AnimationEvent>& events = m_Clip->GetEvents();
        const int32_t count = int32_t(events.size());
        int32_t found = -1;
        if (up)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
            {
                found = events[size_t(i)].time >= m_WrappedTime ? i : -1;
            }
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
            {
                found = events[size_t(i)].time <= m_WrappedTime ? i : -1;
            }
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetCursorValid();
        }
        else
        {
            m_Flags = uint16_t((m_Flags & ~kCursorMask) | kCursorNotFound);
        }
    }
    // Remembered so that, after each handler, a change of speed or position made by that handler
    // can be told apart.
    const float speedBefore = m_EffectiveSpeed;
    const float wrappedBefore = m_WrappedTime;
    if (m_EventIndex < 0)
    {
        return true;
    }
    while (m_EventIndex < EventCount())
    {
        const int32_t index = m_EventIndex;
        const AnimationEvent& event = m_Clip->GetEvents()[size_t(index)];
        // Copied out because the handler may change or delete the clip's events; `event` is not
        // read after the call.
        const float eventTime = event.time;
        // An event exactly at `to` still fires. The cursor then moves past it, so the next scan in
        // the same direction does not repeat it.
        if (up ? eventTime > to : eventTime < to)
        {
            return true;
        }
        g_EventFirer(event, component, *this);
        if (m_Clip == nullptr)
        {
            // The handler took the clip away (it was deleted): nothing more to scan.
            return false;
        }
        if ((m_Flags & kCursorMask) != kCursorRefind)
        {
            m_EventIndex += up ? 1 : -1;
            // A downward scan has passed the first event; an upward one ends through the loop
            // condition instead.
            if (m_EventIndex < 0)
            {
                return true;
            }
            continue;
        }
        // The speed kept its sign or the position changed, so what the handler set stands and is
        // not overwritten.
        if (Sign(speedBefore) == Sign(m_EffectiveSpeed) || m_WrappedTime != wrappedBefore)
        {
            return false;
        }
        // The handler reversed or zeroed the speed: the state stays on the event.
        m_Time = mirrored ? b - (eventTime - r) : b + (eventTime - r);
        // When this differs from the wrapped time before the step, UpdateAnimationState keeps it
        // and drops the position it worked out for the whole step.
        m_WrappedTime = eventTime;
        if (m_EffectiveSpeed == 0.0f)
        {
            m_EventIndex = index;
            m_Flags = uint16_t((m_Flags & ~kCursorMask) | kCursorParked);
        }
        else
        {
            // The cursor goes to the neighbour in the new direction, so the event just fired is
            // not fired again on the way back. After an upward scan reversed at index 2, the next
            // one is 1.
            m_EventIndex = up ? index - 1 : index + 1;
            SetCursorValid();
        }
        return false;
    }
    return true;
}

// Advances time, fires the events crossed and then runs the fade. Returns true when a fade ended
// in this update and stopped the state. Fades go by elapsed time alone, so they go on even when
// the effective speed is zero.
bool AnimationState::UpdateAnimationState(Vorla::Component& component, double globalTime)
{
    const float dt = float(globalTime - m_LastUpdateTime);
    m_LastUpdateTime = globalTime;
    const float step = m_EffectiveSpeed * dt;
    if (step != 0.0f)
    {
        const double previousTime = m_Time;
        m_Time += step;
        const double time = m_Time;
        // m_WrappedTime keeps its old value while events fire, because FireEvents finds its first
        // event from it; m_Time has already moved on.
        const float old = m_WrappedTime;
        const float candidate = old + step;
        const float start = m_RangeStart;
        const float stop = m_RangeStop;
        const float length = stop - start;
        const Direction dir = m_EffectiveSpeed >= 0.0f ? Direction::kUp : Direction::kDown;
        const bool scan = (m_Flags & kHasEvents) != 0 && m_Clip != nullptr;
        float wrapped = candidate;
        switch (m_WrapMode)
        {
            case LegacyWrapMode::Default:
                if (scan)
                {
                    // Time and range position are the same here, so equal `r` and `b` make the
                    // mapping back to m_Time the identity.
                    FireEvents(component, dir, candidate, start, start, false);
                }
                break;
            case LegacyWrapMode::Once:
            case LegacyWrapMode::ClampHold:
                // Only the wrapped time is clamped. m_Time runs on past the end, which is how
                // UpdateFade learns that the clip is over.
                wrapped = time < start ? start : time > stop ? stop : float(time);
                if (scan)
                {
                    FireEvents(component, dir, float(time), start, start, false);
                }
                break;
            case LegacyWrapMode::Loop:
            {
                if (!(length > 0.0f))
                {
                    // Nothing to loop over: every time is the start, and no event is crossed.
                    wrapped = start;
                    break;
                }
                if (candidate >= start && candidate < stop)
                {
                    if (scan)
                    {
                        // The last mapping argument is the unwrapped time at which this lap began.
                        // With a range of 0 to 2, time 5 and candidate 1 it is 4, so an event at
                        // 0.5 belongs to time 4.5.
                        FireEvents(component, dir, candidate, start, time - (candidate - start), false);
                    }
                    break;
                }
                wrapped = float(start + (time - start) - length * std::floor((time - start) / length));
                if (candidate >= stop)
                {
                    // Unwrapped start of the lap just finished. With a range of 0 to 2 and a step
                    // from 3.9 to 4.3, wrapped is 0.3 and b is 2, so an event at 1.95 maps to
                    // 3.95. The second leg uses b + length = 4. However many laps the step spans,
                    // there are just these two legs.
                    const double b = time - (wrapped - start) - length;
                    if (scan && FireEvents(component, dir, stop, start, b, false) && m_Clip != nullptr)
                    {
                        m_EventIndex = 0;
                        SetCursorValid();
                        FireEvents(component, dir, wrapped, start, b + length, false);
                    }
                }
                else
                {
                    // Backward, b is the unwrapped start of the lap being left. With a range of 0
                    // to 2 and a step from 4.3 to 3.9, wrapped is 1.9 and b is 4; the second leg,
                    // down from the stop, uses b - length = 2.
                    const double b = time + (stop - wrapped);
                    if (scan && FireEvents(component, dir, start, start, b, false) && m_Clip != nullptr)
                    {
                        // With no events left this is -1, and the scan below returns at once.
                        m_EventIndex = EventCount() - 1;
                        SetCursorValid();
                        FireEvents(component, dir, wrapped, start, b - length, false);
                    }
                }
                break;
            }
            case LegacyWrapMode::PingPong:
            {
                if (!(length > 0.0f))
                {
                    wrapped = start;
                    break;
                }
                const float twice = 2.0f * length;
                const float local = float(time) - start;
                wrapped = start + length - std::fabs(local - twice * std::floor(local / twice) - length);
                if (!scan)
                {
                    break;
                }
                const int32_t c0 = PingPongCycle(previousTime, start, length);
                const int32_t c1 = PingPongCycle(time, start, length);
                const bool forward = m_EffectiveSpeed >= 0.0f;
                // Even cycles run up when playing forward and odd ones down; playing backward
                // swaps them. The comparison is with 0 because a negative odd cycle leaves a
                // remainder of -1.
                const bool upward = forward != (c1 % 2 != 0);
                if (c0 == c1)
                {
                    FireEvents(component, upward ? Direction::kUp : Direction::kDown, wrapped, start,
                               time - (wrapped - start), false);
                    break;
                }
                if (upward)
                {
                    // Turned at the range start.
                    const float r = wrapped - start;
                    // Unwrapped time of the turn. With a range of 0 to 2 and a step from 3.9 to
                    // 4.3, wrapped is 0.3 and b is 4. The leg down to the start is mirrored when
                    // playing forward, so an event at 0.05 maps to 3.95.
                    const double b = forward ? time - r : time + r;
                    if (FireEvents(component, Direction::kDown, start, start, b, forward) && EventCount() > 0)
                    {
                        // An event exactly at the start was fired by the leg down, so the leg up
                        // begins with the one after it.
                        m_EventIndex = m_Clip->GetEvents()[0].time == start ? 1 : 0;
                        SetCursorValid();
                        FireEvents(component, Direction::kUp, wrapped, start, b, !forward);
                    }
                }
                else
                {
                    // Turned at the range stop.
                    const float r = stop - wrapped;
                    // Unwrapped time of the turn at the top. With a range of 0 to 2 and a step
                    // from 1.9 to 2.3, wrapped is 1.7, r is 0.3 and b is 2.
                    const double b = forward ? time - r : time + r;
                    if (FireEvents(component, Direction::kUp, stop, stop, b, !forward) && EventCount() > 0)
                    {
                        const int32_t count = EventCount();
                        // An event exactly at the stop has fired on the way up. If it is the only
                        // one, count - 2 is -1 and the leg down has nothing to fire.
                        m_EventIndex = m_Clip->GetEvents()[size_t(count - 1)].time == stop ? count - 2 : count - 1;
                        SetCursorValid();
                        FireEvents(component, Direction::kDown, wrapped, stop, b, forward);
                    }
                }
                break;
            }
            default:
                ErrorString("Unknown wrapMode");
                break;
        }
        // A changed value means that a handler or FireEvents has placed the state, and that
        // position wins over the one computed here.
        if (m_WrappedTime == old)
        {
            m_WrappedTime = wrapped;
        }
    }
    return UpdateFade(dt);
}

// Moves the weight by `t` seconds of fade and clamps it once the target is passed; `snap` ends the
// fade whatever the weight. Returns true only if ending the fade also stopped the state. A weight
// of 0.9 at 1.6 per second becomes 1.06 after 0.1 seconds and is set back to a target of 1.
bool AnimationState::FadeStep(float t, bool snap)
{
    m_Weight += m_FadeSpeed * t;
    const bool ends = snap || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTargetWeight) ||
                      (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTargetWeight);
    if (!ends)
    {
        return false;
    }
    m_Weight = m_FadeTargetWeight;
    m_Flags = uint16_t(m_Flags & ~(kFading | kEndFadeStarted));
    if ((m_Flags & kStopWhenFaded) != 0)
    {
        // Stop rewinds the state, so the position is saved first; BeginFinalSample brings it back
        // for one last sample.
        m_StoppedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFade(float dt)
{
    bool stopped = false;
    if ((m_Flags & kEndFadeStarted) == 0 && m_WrapMode <= LegacyWrapMode::Once)
    {
        // How far time has gone into the closing fade-out. With stop time 2, fade-out length 0.5
        // and time 1.6 it is 0.1, so a weight of 1 falls at 2 per second and this catch-up step
        // takes it to 0.8. Playing backward mirrors the sum.
        const float over = m_Speed >= 0.0f ? float(m_Time - (double(m_StopTime) - m_FadeOutLength))
                                           : float((double(m_StopTime) + m_FadeOutLength) - m_Time);
        if (over > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // Has to follow SetWeightTarget, which clears this flag; without it the fade would be
            // started afresh on each update.
            m_Flags |= kEndFadeStarted;
            stopped = FadeStep(over, m_FadeOutLength == 0.0f);
        }
    }
    // If the closing fade has just stopped the state, kFading is already clear and the true result
    // is kept.
    if (IsFading())
    {
        stopped = FadeStep(dt, false);
    }
    return stopped;
}

bool AnimationState::ShouldMixTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
    {
        // An empty list means no restriction: every transform is mixed.
        return true;
    }
    for (const auto& [instanceID, recursive] : m_MixingTransforms)
    {
        if (recursive)
        {
            // An entry whose transform no longer exists matches nothing. A recursive entry covers
            // the transform and all below it, a plain one just the exact instance.
            const Transform* ancestor = dynamic_cast<Transform*>(DereferenceInstanceID(instanceID));
            if (ancestor != nullptr && IsChildOrSameTransform(transform, *ancestor))
            {
                return true;
            }
        }
        else if (instanceID == transform.GetInstanceID())
        {
            return true;
        }
    }
    return false;
}

void AnimationState::AllocateCurves(size_t count)
{
    ReleaseCurves();
    m_Flags |= kOwnsCurves;
    // The empty parentheses set each entry to null, so a curve that has not been bound can be
    // recognised.
    m_Curves = new const void*[count]();
}

void AnimationState::ReleaseCurves()
{
    if ((m_Flags & kOwnsCurves) != 0)
    {
        delete[] m_Curves;
    }
    m_Flags = uint16_t(m_Flags & ~kOwnsCurves);
    m_Curves = nullptr;
}

// Borrows the other state's array without taking kOwnsCurves, so the owner must keep it alive for
// as long as this state reads it.
void AnimationState::ShareCurves(const AnimationState& other)
{
    ReleaseCurves();
    m_Curves = other.m_Curves;
}

// Makes a state that a fade has just stopped contribute once more, at its last position and with a
// tiny weight. EndFinalSample must follow: the second swap and the saved weight undo the change.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags = uint16_t(m_Flags & ~kEnabled);
}

// Brings the states linked to a clip up to date after it changed; a null clip means that it is
// going away. Clearing m_Clip is also what lets a running FireEvents notice that its handler
// removed the clip.
void AnimationState::OnDidModifyClip(AnimationClip* clip, AnimationClip::StateLink& states)
{
    for (AnimationClip::StateLink* link = states.next; link != &states; link = link->next)
    {
        AnimationState& state = *OwnerOf(link);
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_RangeStart = range.first;
            state.m_RangeStop = range.second;
            state.m_Flags = uint16_t(state.m_Flags & ~kHasEvents);
            if (clip->HasAnimationEvents())
            {
                state.m_Flags |= kHasEvents;
            }
            // The reloaded clip's events may stand elsewhere.
            state.MarkCursorRefind();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags = uint16_t(state.m_Flags & ~kHasEvents);
        }
        state.m_DirtyFlags |= kDirtyBindings;
    }
    if (clip == nullptr)
    {
        // Done after the loop above, which still needs the links to walk the list. Each pass
        // removes the first state until none is left.
        while (states.IsLinked())
        {
            states.next->Unlink();
        }
    }
}

// Without this callback, linked states would keep the old range after a clip changes and a
// dangling pointer after it is deleted.
void InstallLegacyClipHook()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::OnDidModifyClip);
}

void RemoveLegacyClipHook()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

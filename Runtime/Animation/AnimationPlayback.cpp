// The playback operations of the legacy animation component: finding, playing, cross-fading and
// queueing states, starting queued plays and keeping synchronised layers in step.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Time/TimeReadings.h"

#include <algorithm>
#include <limits>

namespace
{
// A fade at most this long is a cut.
constexpr float kFadeThreshold = 0.001f;

// Tells whether playing `played` affects `state`: with the stop-all bit every state is in scope,
// otherwise those on the same layer. A state is in scope of itself in either case.
bool InScope(const AnimationState& state, const AnimationState& played, int32_t playMode)
{
    return (playMode & Animation::kStopAll) != 0 || state.GetLayer() == played.GetLayer();
}

// The time left before an enabled state reaches its range stop; endless for the modes that never end.
float RemainingTime(const AnimationState& state)
{
    if (state.GetWrapMode() == LegacyWrapMode::Default || state.GetWrapMode() == LegacyWrapMode::Once)
    {
        // Negative once the time has run past the stop; the callers take a maximum that starts at
        // 0, so this counts as finished.
        return float(double(state.GetRange().second) - state.GetTime());
    }
    // Makes a queued play with a finite fade wait behind a looping state for as long as that state
    // stays enabled.
    return std::numeric_limits<float>::infinity();
}
} // namespace

// Compares addresses only and doesn't read the state.
bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

void Animation::ReportNotAttached(const AnimationState& state) const
{
    // clang-format off
    const EngineString message = FormatString("The animation state %s could not be played because it is not attached to the animation component!\nYou have to provide an animation state that is attached to the same animation component.", state.GetName().c_str());
    // clang-format on
    ErrorStringObject(message.c_str(), GetInstanceID());
}

// The states are built first, so this also works before anything has been played. With several
// states for one clip, the first in list order wins.
AnimationState* Animation::GetStateForClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() == clip)
        {
            return state;
        }
    }
    return nullptr;
}

bool Animation::PlayDefaultClip(int32_t playMode)
{
    AnimationClip* clip = dynamic_cast<AnimationClip*>(DereferenceInstanceID(m_Animation.GetInstanceID()));
    if (clip == nullptr)
    {
        return false;
    }
    if (AnimationState* state = GetStateForClip(clip))
    {
        Play(*state, playMode);
        return true;
    }
    ReportMessage("Default clip could not be found in attached animations list.", 0, "", __LINE__, kReportLog,
                  GetInstanceID());
    return false;
}

// Queueing waits for the state's own layer only; the other modes are a cross-fade of length 0,
// which is a cut that also drops queued plays in scope.
void Animation::Play(AnimationState& state, int32_t playMode)
{
    if (playMode == kQueue)
    {
        QueueCrossFade(state, 0, kStopSameLayer, 0.0f);
    }
    else
    {
        CrossFade(state, playMode, true, 0.0f);
    }
}

// Brings one state in and takes the others in scope out, by fading or by a cut. The played state's
// time is left alone, so it goes on from where it stands.
void Animation::CrossFade(AnimationState& played, int32_t playMode, bool stopQueued, float fadeLength)
{
    // A foreign state changes nothing here, not even the states it would have replaced.
    if (!OwnsState(played))
    {
        ReportNotAttached(played);
        return;
    }
    const bool fades = fadeLength > kFadeThreshold;
    for (AnimationState* state : m_States)
    {
        if (!InScope(*state, played, playMode))
        {
            continue;
        }
        if (state == &played)
        {
            state->SetEnabled(true);
            if (fades)
            {
                state->SetWeightTarget(1.0f, fadeLength, false);
            }
            else
            {
                state->SetWeightImmediate(1.0f, false);
            }
            state->SetFadeOutLength(fadeLength);
        }
        else if (fades)
        {
            state->SetWeightTarget(0.0f, fadeLength, true);
        }
        else
        {
            // A cut stops the state at once, while a fade leaves it running until its weight is
            // down.
            state->Stop();
            state->SetWeightImmediate(0.0f, false);
        }
    }
    // UpdateQueuedAnimations passes false because it is walking the queue itself, and erasing
    // entries here would shift its index.
    if (!stopQueued)
    {
        return;
    }
    for (size_t i = 0; i < m_QueuedPlays.size();)
    {
        AnimationState& queued = *m_QueuedPlays[i].state;
        if (!InScope(queued, played, playMode))
        {
            ++i;
            continue;
        }
        queued.Stop();
        // A queued state is a clone made for one play, so once dropped from the queue it is marked
        // for destruction.
        queued.SetFlags(
            uint16_t(queued.GetFlags() | AnimationState::kDestroyNextUpdate | AnimationState::kDestroyWhenStopped));
        // The next entry slides into slot i, so the index stays.
        m_QueuedPlays.erase(m_QueuedPlays.begin() + ptrdiff_t(i));
    }
}

// Plays a clone, so the source state can keep running meanwhile. A nonzero queue mode starts the
// clone at once; 0 leaves it to UpdateQueuedAnimations. The clone is destroyed when it stops.
AnimationState* Animation::QueueCrossFade(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneQueuedState(&state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->SetFlags(uint16_t(clone->GetFlags() | AnimationState::kDestroyWhenStopped));
    if (queueMode != 0)
    {
        // The clone isn't in the queue on this path, so dropping queued plays can't hit it.
        CrossFade(*clone, playMode, true, fadeLength);
    }
    else
    {
        m_QueuedPlays.push_back(QueuedPlay{playMode, fadeLength, clone});
    }
    return clone;
}

AnimationState* Animation::CloneQueuedState(AnimationState* source)
{
    BuildAnimationStates();
    if (source == nullptr || !OwnsState(*source))
    {
        return nullptr;
    }
    AnimationState* clone = NewState();
    const EngineString name = EngineString::ConcatCString(source->GetName(), " - Queued Clone");
    clone->Init(name.c_str(), source->GetClip(), source->GetWrapMode(), true, ReadTimeManagerCurrentTime());
    clone->SetParentName(source->GetName());
    clone->SetLayer(source->GetLayer());
    clone->ShareCurves(*source);
    clone->SetDirtyFlags(0);
    m_States.push_back(clone);
    // Appending breaks the sort order that the layer weighting relies on.
    m_DirtyFlags |= kDirtySort;
    return clone;
}

// Starts each queued play once the states it would replace have no more time left than its fade
// needs. The longest remaining time is kept for the stop-all mode and for the last layer looked
// at, to save rescanning.
void Animation::UpdateQueuedAnimations(bool& started)
{
    started = false;
    float allMaximum = 0.0f;
    bool haveAll = false;
    float layerMaximum = 0.0f;
    bool haveLayer = false;
    int32_t computedLayer = 0;
    for (size_t i = 0; i < m_QueuedPlays.size();)
    {
        // A copy, because the entry is erased after it starts.
        const QueuedPlay play = m_QueuedPlays[i];
        float limit = 0.0f;
        if (play.playMode == kStopAll)
        {
            if (!haveAll)
            {
                allMaximum = 0.0f;
                for (const AnimationState* state : m_States)
                {
                    if (state->IsEnabled())
                    {
                        allMaximum = std::max(allMaximum, RemainingTime(*state));
                    }
                }
                haveAll = true;
            }
            limit = allMaximum;
        }
        else
        {
            const int32_t layer = play.state->GetLayer();
            if (!haveLayer || layer != computedLayer)
            {
                layerMaximum = 0.0f;
                for (const AnimationState* state : m_States)
                {
                    if (state->IsEnabled() && state->GetLayer() == layer)
                    {
                        layerMaximum = std::max(layerMaximum, RemainingTime(*state));
                    }
                }
                haveLayer = true;
                computedLayer = layer;
            }
            limit = layerMaximum;
        }
        // A fade of 0.3 s starts with 0.3 s left and waits with 0.5 s left. With nothing enabled
        // in scope the limit is 0, so the play starts at once.
        if (play.fadeLength >= limit)
        {
            CrossFade(*play.state, play.playMode, false, play.fadeLength);
            m_QueuedPlays.erase(m_QueuedPlays.begin() + ptrdiff_t(i));
            started = true;
            // Starting a play has enabled one state and may have stopped others, so both maxima
            // are stale. The new state now counts, which makes a second queued play wait for it.
            haveAll = false;
            haveLayer = false;
            continue;
        }
        ++i;
    }
}

// Gives the layer's states one common phase, the weighted mean of their normalised times. With
// length 2, time 1, weight 0.75 and length 1, time 0.9, weight 0.25 the mean is 0.6, so the times
// become 1.2 and 0.6. Speeds are averaged the same way, so the cycles end together.
void Animation::SyncLayerTime(int32_t layer)
{
    double speedSum = 0.0;
    double timeSum = 0.0;
    double weightSum = 0.0;
    // A state without length has no normalised time: it would spread NaN through the layer.
    auto takesPart = [layer](const AnimationState& state)
    {
        return state.IsEnabled() && state.GetLayer() == layer && state.GetRange().second > 0.0f;
    };
    for (const AnimationState* state : m_States)
    {
        if (!takesPart(*state))
        {
            continue;
        }
        const double weight = std::max(state->GetWeight(), 0.0f);
        const double length = state->GetRange().second;
        speedSum += weight * state->GetSpeed() / length;
        timeSum += weight * state->GetTime() / length;
        weightSum += weight;
    }
    // Written as a negation so that a NaN sum is turned away too.
    if (!(weightSum > 0.0001))
    {
        return;
    }
    // States of zero weight didn't shape the mean but are moved as well, so they are in phase when
    // they fade in.
    for (AnimationState* state : m_States)
    {
        if (!takesPart(*state))
        {
            continue;
        }
        const double length = state->GetRange().second;
        state->SetEffectiveSpeed(float(speedSum / weightSum * length));
        state->SetTime(timeSum / weightSum * length);
    }
}

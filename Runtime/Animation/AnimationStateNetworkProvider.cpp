/*
 * Copies the playback state of an Animation's states to and from a flat buffer of fixed-size
 * records, one per state in GetStates order. Each entry point calls BuildAnimationStates before it
 * uses that list. Records carry no name, so both sides must hold their states in the same order.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The records a call may touch: no more than the states, nor than the buffer holds whole (a peer's
// count cannot be trusted).
size_t UsableRecords(const Animation& animation, int32_t count, size_t byteSize)
{
    if (count <= 0)
    {
        return 0;
    }
    // A count of 5 with 3 states and room for 4 whole records gives 3; the integer division drops
    // a trailing partial record.
    return std::min(
        {size_t(count), animation.GetStates().size(), byteSize / IAnimationStateNetworkProvider::kRecordSize});
}
} // namespace

int32_t AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    animation.BuildAnimationStates();
    return int32_t(animation.GetStates().size());
}

void AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, uint8_t* records, int32_t count,
                                                             size_t byteSize)
{
    animation.BuildAnimationStates();
    const size_t usable = UsableRecords(animation, count, byteSize);
    for (size_t i = 0; i < usable; ++i)
    {
        const AnimationState& state = *animation.GetStates()[i];
        uint8_t* record = records + i * kRecordSize;
        // Byte 0 holds the enabled flag, bytes 4 to 7 the weight and 8 to 11 the time; bytes 1 to
        // 3 are not written.
        record[0] = state.IsEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        const float time = float(state.GetTime());
        std::memcpy(record + 4, &weight, sizeof(weight));
        std::memcpy(record + 8, &time, sizeof(time));
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation, const uint8_t* records,
                                                             int32_t count, size_t byteSize)
{
    animation.BuildAnimationStates();
    const size_t usable = UsableRecords(animation, count, byteSize);
    for (size_t i = 0; i < usable; ++i)
    {
        const uint8_t* record = records + i * kRecordSize;
        float weight = 0.0f;
        float time = 0.0f;
        std::memcpy(&weight, record + 4, sizeof(weight));
        std::memcpy(&time, record + 8, sizeof(time));
        // A NaN or infinite value rejects the whole record, so its enabled flag is not applied
        // either.
        if (!std::isfinite(weight) || !std::isfinite(time))
        {
            continue;
        }
        AnimationState& state = *animation.GetStates()[i];
        state.SetEnabled(record[0] != 0);
        state.SetWeightRaw(weight);
        state.SetTime(time);
    }
}

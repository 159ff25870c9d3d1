#pragma once

#include <cstddef>
#include <cstdint>

class Animation;

// Reads and writes the states of a legacy Animation component as 12-byte records for state
// synchronisation: byte 0 enabled (1) or not, bytes 1 to 3 left alone, a float32 weight at 4 and a
// float32 time at 8, in the machine's byte order. Each operation builds the component's states
// when it has none.
class IAnimationStateNetworkProvider
{
public:
    static constexpr size_t kRecordSize = 12;

    // The number of states.
    virtual int32_t GetNetworkAnimationStateCount(Animation& animation) = 0;
    // Records of the first `count` states; only whole records that fit `byteSize` are written.
    virtual void GetNetworkAnimationState(Animation& animation, uint8_t* records, int32_t count, size_t byteSize) = 0;
    // Applies the first `count` records that fit `byteSize` to the states in order; a record whose
    // weight or time is not finite is skipped whole.
    virtual void SetNetworkAnimationState(Animation& animation, const uint8_t* records, int32_t count,
                                          size_t byteSize) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};

#pragma once

#include "Runtime/Modules/IAnimationStateNetworkProvider.h"

// The legacy animation module's network state provider; it lives as long as the animation manager.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkAnimationStateCount(Animation& animation) override;
    void GetNetworkAnimationState(Animation& animation, uint8_t* records, int32_t count, size_t byteSize) override;
    void SetNetworkAnimationState(Animation& animation, const uint8_t* records, int32_t count,
                                  size_t byteSize) override;
};

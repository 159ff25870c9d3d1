/*
 * Keeps the slot table and the two masks in step while slots are bound and unbound.
 */
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstring>

ShaderChannelBindings::ShaderChannelBindings()
{
    // 255 marks a slot that no channel feeds; Unbind puts it back.
    std::memset(channels, 255, sizeof(channels));
}

void ShaderChannelBindings::Bind(int channel, int slot)
{
    if (slot >= 0 && slot < kShaderInputSlotCount)
    {
        channels[slot] = uint8_t(channel);
        targetMask |= 1u << slot;
    }
    if (channel >= 0 && channel < 32)
    {
        sourceMask |= 1u << channel;
    }
}

void ShaderChannelBindings::Unbind(int slot)
{
    if (slot < 0 || slot >= kShaderInputSlotCount)
    {
        return;
    }
    targetMask &= ~(1u << slot);
    channels[slot] = 255;
}

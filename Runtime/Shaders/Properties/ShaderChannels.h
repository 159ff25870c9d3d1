#pragma once

#include <cstdint>

// The vertex inputs that meshes provide, in channel order: 0 "VERTEX", 1 "NORMAL", 2 "COLOR",
// 3 "TEXCOORD", 4 "TEXCOORD1", 5 "TEXCOORD2", 6 "TEXCOORD3", 7 "TANGENT". A channel mask has bit c
// set for channel c.
enum ShaderChannel : int
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
};

constexpr int kShaderChannelCount = 8;
constexpr int kShaderInputSlotCount = 28;

// Bit 0 of a prepared pass's flags: objects drawn with it may be collected into one batch.
constexpr uint32_t kShaderPassCanBatch = 1u << 0;

// Which shader channel feeds each vertex input slot of a program or of fixed-function drawing. A
// pass set-up returns it as the prepared pass, with the pass's flags.
struct ShaderChannelBindings
{
    uint32_t targetMask = 0; // bit s: input slot s is bound
    uint32_t sourceMask = 0; // bit c: channel c is used
    uint32_t passFlags = kShaderPassCanBatch;
    uint8_t channels[kShaderInputSlotCount];

    ShaderChannelBindings();
    // A slot of -1 marks the channel used without binding a slot.
    void Bind(int channel, int slot);
    void Unbind(int slot);
};

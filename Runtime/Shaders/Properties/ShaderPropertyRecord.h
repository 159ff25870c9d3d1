#pragma once

#include <cstdint>

// One property override of a draw: 16 bytes, the form property blocks keep their records in. Its
// data is rows * cols * arraySize floats from `offset` in the value array; a texture record
// (textureDimension not 0) holds the 8-byte texture id in its two floats.
struct ShaderPropertyRecord
{
    int32_t nameID = -1;
    uint8_t rows = 1;
    uint8_t cols = 1;
    uint8_t textureDimension = 0;
    uint8_t reserved = 0;
    int32_t arraySize = 1;
    int32_t offset = 0;
};

static_assert(sizeof(ShaderPropertyRecord) == 16);

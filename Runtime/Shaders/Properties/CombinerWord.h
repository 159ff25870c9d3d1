#pragma once

#include <cstdint>

// One argument of a texture-stage combiner: its source (0 previous, 1 texture, 2 constant, 3 primary
// colour) and its operand modifier (0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha).
struct CombinerArgument
{
    uint8_t source = 0;
    uint8_t modifier = 0;
};

// A colour or alpha combiner word of a texture stage taken apart: the operation (0 replace,
// 1 modulate, 2 add, 4 subtract, 5 interpolate, 8 multiply-add, others as written), the scale and the
// three arguments. The third argument is used by interpolation and multiply-add only.
struct CombinerWordFields
{
    CombinerArgument arguments[3];
    int32_t operation = 0;
    int32_t scale = 1;
};

// Byte 2 is the first argument, byte 0 the second and byte 3 the scale. With bit 15 clear byte 1 is
// the operation; with it set, bits 8-9 are the third argument's source, bits 11-12 its modifier
// (shifted left by one, with the low bit set), and the operation is multiply-add when bit 13 or 14
// is set, else interpolate.
CombinerWordFields DecodeCombinerWord(uint32_t word);

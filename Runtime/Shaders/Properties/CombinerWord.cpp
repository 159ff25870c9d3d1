/*
 * Splits a packed combiner word into fields by shifts and masks; 0x02050102 gives scale 2,
 * operation 1, first argument source 1 with modifier 1, and second argument source 2 with modifier
 * 0.
 */
#include "Runtime/Shaders/Properties/CombinerWord.h"

CombinerWordFields DecodeCombinerWord(uint32_t word)
{
    CombinerWordFields fields;
    fields.arguments[0].source = uint8_t((word >> 16) & 0x03);
    fields.arguments[0].modifier = uint8_t((word >> 18) & 0x3F);
    fields.arguments[1].source = uint8_t(word & 0x03);
    fields.arguments[1].modifier = uint8_t((word >> 2) & 0x3F);
    fields.scale = int32_t((word >> 24) & 0xFF);
    if ((word & 0x8000u) != 0)
    {
        fields.arguments[2].source = uint8_t((word >> 8) & 0x03);
        // The set low bit keeps this modifier odd: bits 11-12 holding 1 give 3, one minus alpha.
        fields.arguments[2].modifier = uint8_t((((word >> 11) & 0x03) << 1) | 1);
        fields.operation = (word & 0x6000u) != 0 ? 8 : 5;
    }
    else
    {
        fields.operation = int32_t((word >> 8) & 0xFF);
    }
    return fields;
}

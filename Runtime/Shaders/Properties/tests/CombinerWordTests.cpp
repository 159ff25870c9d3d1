#include "Runtime/Shaders/Properties/CombinerWord.h"

#include <gtest/gtest.h>

TEST(CombinerWord, DecodesArgumentsOperationAndScale)
{
    struct Case
    {
        uint32_t word;
        int32_t operation;
        int32_t scale;
        CombinerArgument a;
        CombinerArgument b;
        CombinerArgument c;
    };

    const Case cases[] = {
        // Modulate texture by previous, scale 2: plain operation byte, no third argument.
        {0x02010100u, 1, 2, {1, 0}, {0, 0}, {0, 0}},
        // Add: one minus alpha of the constant (source 2, modifier 3) as A, primary alpha as B.
        {0x010E0207u, 2, 1, {2, 3}, {3, 1}, {0, 0}},
        // Bit 15: interpolate with C from the texture, modifier bits 11-12 = 1 giving 3.
        {0x01000000u | 0x8000u | 0x0800u | 0x0100u, 5, 1, {0, 0}, {0, 0}, {1, 3}},
        // Bit 15 with bit 13 or 14: multiply-add; modifier bits 0 give 1.
        {0x04000000u | 0x8000u | 0x2000u | 0x0300u, 8, 4, {0, 0}, {0, 0}, {3, 1}},
        {0x8000u | 0x4000u | 0x1800u, 8, 0, {0, 0}, {0, 0}, {0, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        const CombinerWordFields fields = DecodeCombinerWord(c.word);
        EXPECT_EQ(fields.operation, c.operation);
        EXPECT_EQ(fields.scale, c.scale);
        const CombinerArgument* expected[3] = {&c.a, &c.b, &c.c};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(fields.arguments[i].source, expected[i]->source) << i;
            EXPECT_EQ(fields.arguments[i].modifier, expected[i]->modifier) << i;
        }
    }
}

/*
 * Pins FormatString's substitution and the length at which it cuts a long result.
 */
#include "Runtime/Core/Utilities/FormatString.h"

#include <gtest/gtest.h>

TEST(FormatString, FormatsAndCutsAtTheBufferLimit)
{
    EXPECT_EQ(FormatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(FormatString("%s", ""), "");

    EngineString longText(kFormatStringMaxLength + 100, 'a');
    // Marks the last character that should survive, so a cut at the wrong place shows.
    longText[kFormatStringMaxLength - 1] = 'z';
    EngineString cut = FormatString("%s", longText.c_str());
    ASSERT_EQ(cut.size(), 10239u);
    EXPECT_EQ(cut.back(), 'z');
    EXPECT_EQ(FormatString("%s", EngineString(kFormatStringMaxLength, 'b').c_str()).size(), kFormatStringMaxLength);
}

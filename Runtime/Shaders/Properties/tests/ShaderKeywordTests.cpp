/*
 * Checks the shader keyword table and the bit masks built from it. Keywords live in global state
 * shared by the whole process, so each test starts with a Cleanup and creates names in a fixed
 * order, because the expected indexes depend on it. The second test fills the table to its limit
 * and counts the console message through a hook.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int g_OverflowReports = 0;

// Formats the message before searching it, since the limit 128 is only an argument and may not
// stand in the raw format. The arguments are copied because vsnprintf uses up the list it is
// given, and the caller may still need its own.
bool CountOverflow(int, const char* format, va_list args)
{
    char buffer[256];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (std::string(buffer).find("Maximum number (128) of shader keywords exceeded, keyword") != std::string::npos)
    {
        ++g_OverflowReports;
    }
    return false;
}
} // namespace

TEST(ShaderKeywords, BuiltinsComeFirstAndSetsRoundTripThroughText)
{
    ShaderKeyword::Cleanup();
    EXPECT_EQ(ShaderKeyword::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeyword::Create("LOD_FADE_CROSSFADE"), 27);
    EXPECT_EQ(ShaderKeyword::Create("MY_PROJECT_KEYWORD"), 28);
    EXPECT_STREQ(ShaderKeyword::GetName(7), "SHADOWS_SCREEN");
    EXPECT_STREQ(ShaderKeyword::GetName(200), "");
    EXPECT_STREQ(ShaderKeyword::GetName(100), "");

    const ShaderKeywordMask mask = ParseShaderKeywordSet("  FOG_EXP2  SHADOWS_SCREEN ");
    EXPECT_EQ(mask.words[0], (uint64_t(1) << 22) | (uint64_t(1) << 7));
    EXPECT_EQ(mask.words[1], 0u);
    // The text does not follow bit order: bit 22 is written before bit 7.
    EXPECT_EQ(ShaderKeywordMask::ToString(mask), "FOG_EXP2 SHADOWS_SCREEN");
    EXPECT_EQ(ShaderKeywordMask::ToString(ShaderKeywordMask()), "");
    // A tab is part of a name.
    const ShaderKeywordMask tabbed = ParseShaderKeywordSet("A\tB");
    EXPECT_EQ(ShaderKeywordMask::ToString(tabbed), "A\tB");
    EXPECT_TRUE(ParseShaderKeywordSet("").IsEmpty());
    EXPECT_TRUE(ParseShaderKeywordSet("    ").IsEmpty());
}

TEST(ShaderKeywords, WordCountGrowsAndOverflowIsReportedOnce)
{
    ShaderKeyword::Cleanup();
    // Starts from a single 64-bit word so that growth can be seen: index 63 still fits in it,
    // index 64 needs a second.
    GetGlobalKeywordState().wordCount = 1;
    ShaderKeyword::RegisterBuiltins();
    int index = 0;
    for (int i = kBuiltinShaderKeywordCount; i < 64; ++i)
    {
        index = ShaderKeyword::Create(("KW_" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(index, 63);
    EXPECT_EQ(GetGlobalKeywordState().wordCount, 1);
    EXPECT_EQ(ShaderKeyword::Create("KW_64"), 64);
    EXPECT_EQ(GetGlobalKeywordState().wordCount, 2);
    ShaderKeywordMask high;
    high.Enable(70);
    // Keyword 70 lands in word 70 / 64 = 1, at bit 70 - 64 = 6.
    EXPECT_EQ(high.words[1], uint64_t(1) << 6);
    for (int i = 65; i < 128; ++i)
    {
        ShaderKeyword::Create(("KW_" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(ShaderKeyword::GetKeywordCount(), 128);

    // The start-up callbacks create the record of reports made once. Their clean-up is the set-up
    // step's, after the last test: run here it would take the global shader state from the tests after.
    RunInitCallbacks();
    ClearReportMessageOnce();
    g_OverflowReports = 0;
    SetConsoleHook(&CountOverflow);
    // A full table answers with its last index, 127, and adds nothing. The parser goes through the
    // same case, yet the three attempts raise the counter only once.
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    EXPECT_TRUE(ParseShaderKeywordSet("ONE_TOO_MANY").IsEnabled(127));
    SetConsoleHook(nullptr);
    EXPECT_EQ(g_OverflowReports, 1);
    EXPECT_EQ(ShaderKeyword::GetKeywordCount(), 128);
    ShaderKeyword::Cleanup();
}

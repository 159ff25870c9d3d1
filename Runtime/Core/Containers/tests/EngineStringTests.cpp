/*
 * Checks that the labelled string types behave like standard strings under their own method names,
 * and that they can be copied across labels, joined, hashed and lowered. The label is part of the
 * type, so the allocator checks run at compile time.
 */
#include "Runtime/Core/Containers/EngineString.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <unordered_map>

static_assert(std::is_same_v<EngineString::allocator_type, stl_allocator<char, kMemString, 16>>);
static_assert(std::is_same_v<TempString::allocator_type, stl_allocator<char, kMemTempAlloc, 16>>);
static_assert(FileString::kLabel == kMemFile && StaticString::kLabel == kMemStaticString);

TEST(EngineString, NamedOperationsMatchTheStandardOnes)
{
    EngineString s;
    const char text[] = "Hello";
    // Chaining needs each call to return the string itself. The last call takes the count before
    // the character, so it adds "oo".
    s.Assign(text, text + 5).Append(", ", 2).Append('w').Append(2, 'o');
    EXPECT_EQ(s, "Hello, woo");
    s.Resize(12, '!');
    EXPECT_EQ(s, "Hello, woo!!");
    s.Resize(5);
    EXPECT_TRUE(s.Equals("Hello"));
    EXPECT_EQ(s.Compare("Hello"), 0);
    EXPECT_LT(s.Compare("Hellp"), 0);
    EXPECT_GT(s.Compare("Hell"), 0);

    EngineString world("World");
    EXPECT_EQ(EngineString::Concat(s, world), "HelloWorld");
    EXPECT_EQ(EngineString::ConcatCString(s, "!"), "Hello!");
}

TEST(EngineString, CopiesAcrossLabelsAndConcatenationKeepTheType)
{
    EngineString a("abc");
    TempString t;
    t.CopyAssign(a);
    EXPECT_TRUE(a.Equals(t));
    t.CopyAssign(t);
    EXPECT_EQ(t, "abc");

    EngineString joined = a + "def" + a;
    EXPECT_EQ(joined, "abcdefabc");
    EngineString tail = joined.substr(6);
    EXPECT_EQ(tail, "abc");

    std::unordered_map<EngineString, int> map;
    map[a] = 1;
    EXPECT_EQ(map.count(EngineString("abc")), 1u);
}

TEST(EngineString, ToLowerLowersOnlyAsciiLetters)
{
    // '@' and '[' sit just outside 'A' to 'Z', and the bytes C3 84 are a UTF-8 capital letter that
    // must pass through unchanged.
    EngineString s("AbZ@[\xC3\x84 z09");
    EXPECT_EQ(s.ToLower(), "abz@[\xC3\x84 z09");
    EXPECT_EQ(s, "AbZ@[\xC3\x84 z09");
}

// Engine strings to the kit's text objects and back: undecodable and null texts become empty
// texts, never null ones.
#include "Platform/Application/PlatformText.h"

#include <gtest/gtest.h>

#include <string>

using namespace VorlaKit;

TEST(PlatformText, TextsThatAreNotUTF8BecomeTheEmptyText)
{
    const struct
    {
        const char* what;
        const char* text;
    } cases[] = {
        {"null", nullptr},
        {"a broken two-byte sequence", "\xC3\x28"},
        {"a lone continuation byte", "\x80"},
        {"valid text then a cut sequence", "abc\xE2\x82"},
        {"an overlong slash", "\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"the empty text", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PlatformTextRef text = TextToNSString(c.text);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->IsEmpty());
        EXPECT_STREQ(text->CString(), "");
        if (c.text != nullptr && *c.text != '\0')
        {
            EXPECT_EQ(PlatformText::FromUTF8(c.text), nullptr); // the kit's own constructor makes none
        }
    }
}

TEST(PlatformText, ValidTextComesBackByteForByte)
{
    // A family emoji: four people joined by zero-width joiners, with a combining accent before it.
    const std::string family = "e\xCC\x81 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
                               "\xE2\x80\x8D\xF0\x9F\x91\xA6";
    const EngineString engine(family.c_str());
    const PlatformTextRef text = EngineStringToNSString(engine);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->UTF8()), family);
    EXPECT_EQ(NSStringToEngineString(text.get()), engine);

    // The engine string's text ends at its first zero byte.
    EXPECT_EQ(std::string(EngineStringToNSString(EngineString("ab\0cd", 5))->UTF8()), "ab");
    EXPECT_TRUE(EngineStringToNSString(EngineString("\xFFok"))->IsEmpty());
    EXPECT_EQ(NSStringToEngineString(nullptr), EngineString());
}

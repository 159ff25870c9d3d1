/*
 * Checks UTF-8 once, when a text object is made, and converts C strings and engine strings to and
 * from such objects.
 */
#include "Platform/Application/PlatformText.h"

#include "Platform/Application/AppKitText.h"

namespace VorlaKit
{
std::shared_ptr<const PlatformText> PlatformText::FromUTF8(std::string_view utf8)
{
    if (!IsValidUTF8(utf8))
    {
        return nullptr;
    }
    // make_shared needs a public constructor; its private tag type cannot be named outside the
    // class.
    return std::make_shared<const PlatformText>(MadeChecked{}, std::string(utf8));
}

PlatformTextRef TextToNSString(const char* text)
{
    PlatformTextRef made = text != nullptr ? PlatformText::FromUTF8(text) : nullptr;
    if (made == nullptr)
    {
        // Made at the first failed or null conversion, then shared by the later ones.
        static const PlatformTextRef s_Empty = PlatformText::FromUTF8("");
        made = s_Empty;
    }
    return made;
}

PlatformTextRef EngineStringToNSString(const EngineString& text)
{
    return TextToNSString(text.c_str());
}

EngineString NSStringToEngineString(const PlatformText* text)
{
    if (text == nullptr)
    {
        return EngineString();
    }
    const std::string_view utf8 = text->UTF8();
    return EngineString(utf8.data(), utf8.size());
}
} // namespace VorlaKit

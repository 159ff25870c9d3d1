#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlaKit
{
// The kit's text object: immutable, always valid UTF-8. Made only through FromUTF8, so a text that
// exists is valid; copies of the reference share it.
class PlatformText
{
    struct MadeChecked
    {
    };

public:
    // Null when `utf8` is not valid UTF-8, as the kit's text constructor gives no object then.
    static std::shared_ptr<const PlatformText> FromUTF8(std::string_view utf8);

    std::string_view UTF8() const { return m_Text; }

    // Zero-terminated; the text holds no zero byte of its own when made from a zero-terminated one.
    const char* CString() const { return m_Text.c_str(); }

    bool IsEmpty() const { return m_Text.empty(); }

    PlatformText(MadeChecked, std::string text)
        : m_Text(std::move(text))
    {
    }

private:
    std::string m_Text;
};

using PlatformTextRef = std::shared_ptr<const PlatformText>;

// A zero-terminated text as a kit text: null, or not valid UTF-8, gives the empty text. Never null.
PlatformTextRef TextToNSString(const char* text);
// The engine string's text up to its first zero byte, as TextToNSString takes it.
PlatformTextRef EngineStringToNSString(const EngineString& text);
// Null gives the empty engine string.
EngineString NSStringToEngineString(const PlatformText* text);
} // namespace VorlaKit

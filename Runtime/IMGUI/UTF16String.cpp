/*
 * Implements a UTF-16 text that either owns its buffer or merely views one, with m_Owned deciding
 * what Release frees. Constructors and assignments leave either a non-empty text or the null,
 * zero-length, unowned state. Copying always goes through CopyFrom, so a copy of a view gets a
 * buffer of its own.
 */
#include "Runtime/IMGUI/UTF16String.h"

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/UTFConversion.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    // Keeps the buffer's size in bytes within a signed 32-bit integer; longer input gives the
    // empty text.
    if (bytes == 0 || bytes > size_t(INT32_MAX) / sizeof(char16_t))
    {
        return;
    }
    // A UTF-8 text never has more code units than bytes.
    auto* buffer = static_cast<char16_t*>(VORLA_MALLOC(kMemUTF16String, bytes * sizeof(char16_t)));
    int count = 0;
    if (!UTF8ToUTF16(utf8, int(bytes), buffer, count) || count == 0)
    {
        MemFreeLabelled(buffer, kMemUTF16String);
        return;
    }
    m_Text = buffer;
    m_Length = count;
    m_Owned = true;
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyFrom(other.m_Text, other.m_Length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        // Without the self check above, this would free the text about to be copied.
        Release();
        CopyFrom(other.m_Text, other.m_Length);
    }
    return *this;
}

UTF16String::UTF16String(UTF16String&& other) noexcept
    : m_Text(other.m_Text)
    , m_Length(other.m_Length)
    , m_Owned(other.m_Owned)
{
    // The source must let go, or both destructors would free one buffer.
    other.m_Text = nullptr;
    other.m_Length = 0;
    other.m_Owned = false;
}

UTF16String& UTF16String::operator=(UTF16String&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Text = other.m_Text;
        m_Length = other.m_Length;
        m_Owned = other.m_Owned;
        other.m_Text = nullptr;
        other.m_Length = 0;
        other.m_Owned = false;
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

UTF16String UTF16String::Borrow(const char16_t* text, int32_t length)
{
    UTF16String view;
    if (text != nullptr && length > 0)
    {
        // The cast only fits the member's type; m_Owned stays false, so the characters are never
        // freed here.
        view.m_Text = const_cast<char16_t*>(text);
        view.m_Length = length;
    }
    return view;
}

void UTF16String::Release()
{
    if (m_Owned)
    {
        MemFreeLabelled(m_Text, kMemUTF16String);
    }
    m_Text = nullptr;
    m_Length = 0;
    m_Owned = false;
}

void UTF16String::CopyFrom(const char16_t* text, int32_t length)
{
    if (text == nullptr || length <= 0)
    {
        return;
    }
    // Overwrites m_Text without freeing it, so callers must arrive empty. No terminator is added.
    m_Text = static_cast<char16_t*>(VORLA_MALLOC(kMemUTF16String, size_t(length) * sizeof(char16_t)));
    std::memcpy(m_Text, text, size_t(length) * sizeof(char16_t));
    m_Length = length;
    m_Owned = true;
}

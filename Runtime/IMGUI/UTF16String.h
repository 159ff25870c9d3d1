#pragma once

#include <cstdint>

// A text of UTF-16 code units: owned (converted from UTF-8 or copied, on the "UTF16String" label)
// or borrowed (a view of characters that live elsewhere, such as a script string's). Copies are
// always owned; destruction frees only owned storage.
class UTF16String
{
public:
    UTF16String() = default;
    // Invalid UTF-8 converts to the empty text.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    // Moves keep what the source was: a view stays a view.
    UTF16String(UTF16String&& other) noexcept;
    UTF16String& operator=(UTF16String&& other) noexcept;
    ~UTF16String();

    // A view of `length` units at `text`; the caller keeps them alive while the view is used.
    static UTF16String Borrow(const char16_t* text, int32_t length);

    const char16_t* GetText() const { return m_Text; }

    int32_t GetLength() const { return m_Length; }

    bool IsOwned() const { return m_Owned; }

    bool IsEmpty() const { return m_Length == 0; }

private:
    void Release();
    void CopyFrom(const char16_t* text, int32_t length);

    char16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    bool m_Owned = false;
};

#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <cstdint>

// A name that points either into the common-string buffer (never counted) or just past a 4-byte
// header of a heap block: reference count in the low 16 bits, memory label in the high 16 bits.
// Counts change atomically, so copies may live on several threads; one variable is not guarded.
// A count that reaches 0xFFFF stays there: the text is then kept for the rest of the run.
class SharedString
{
public:
    static constexpr uint32_t kMaxRefCount = 0xFFFF;

    SharedString();
    explicit SharedString(const char* text, MemLabelIdentifier label = kMemString);
    SharedString(const SharedString& other);
    SharedString(SharedString&& other) noexcept;
    ~SharedString();

    SharedString& operator=(const SharedString& other);
    SharedString& operator=(SharedString&& other) noexcept;

    // Points at the common string equal to the text, or copies the text into a counted heap block.
    void SetCString(const char* text, MemLabelIdentifier label = kMemString);
    void Assign(const SharedString& other);

    void CopyAssign(const SharedString& other) { Assign(other); }

    // Drops this reference; the pointer becomes null.
    void Release();
    // Release, then the common empty string.
    void Clear();

    const char* c_str() const { return m_Chars != nullptr ? m_Chars : ""; }

    bool IsCommonString() const;

    bool IsHeapString() const { return m_Chars != nullptr && !IsCommonString(); }

    // 0 for common strings and null.
    uint32_t GetRefCount() const;
    MemLabelIdentifier GetHeapLabel() const;

    bool operator==(const SharedString& other) const;
    bool operator==(const char* text) const;

private:
    uint32_t* Header() const;

    const char* m_Chars;
};

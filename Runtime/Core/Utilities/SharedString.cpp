/*
 * Text is held either as a pointer into the common strings or as a counted heap block, and the
 * pointer alone tells which. SetCString makes that choice through FindCommon, copies share a heap
 * block through Retain, and Release gives a share back and frees the block when Drop reports zero.
 * A null pointer is the state after Release; it owns nothing, so releasing again has no effect,
 * and c_str() reads it as empty text.
 */
#include "Runtime/Core/Utilities/SharedString.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CommonStrings.h"

#include <atomic>
#include <cstring>

namespace
{
constexpr size_t kHeaderSize = 4;

// Adds one unless the count is saturated (a saturated text is never freed).
void Retain(uint32_t* header)
{
    std::atomic_ref<uint32_t> word(*header);
    uint32_t value = word.load(std::memory_order_relaxed);
    // A failed exchange reloads value, so the saturation test runs again on the fresh count.
    // Stopping at 0xFFFF also keeps the addition from carrying into the label bits: 0xFFFE becomes
    // 0xFFFF and then stays.
    while ((value & 0xFFFF) != SharedString::kMaxRefCount &&
           !word.compare_exchange_weak(value, value + 1, std::memory_order_relaxed))
    {
    }
}

// Subtracts one; answers true when the count reached 0.
bool Drop(uint32_t* header)
{
    std::atomic_ref<uint32_t> word(*header);
    uint32_t value = word.load(std::memory_order_relaxed);
    while (true)
    {
        if ((value & 0xFFFF) == SharedString::kMaxRefCount)
        {
            return false;
        }
        // Release ordering publishes this thread's use of the text, and acquire ordering lets the
        // thread that reaches zero see the others' before it frees the block.
        if (word.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel))
        {
            return ((value - 1) & 0xFFFF) == 0;
        }
    }
}

// Null means that the text needs a heap block. That includes any non-empty text outside the common
// buffer while there is no interned table.
const char* FindCommon(const char* text)
{
    if (*text == '\0')
    {
        return GetCommonEmptyString();
    }
    if (IsCommonStringPointer(text))
    {
        return text;
    }
    const InternedStringTable* table = GetInternedStringTable();
    return table != nullptr ? table->Find(text) : nullptr;
}
} // namespace

SharedString::SharedString()
    : m_Chars(GetCommonEmptyString())
{
}

SharedString::SharedString(const char* text, MemLabelIdentifier label)
    : m_Chars(nullptr)
{
    SetCString(text, label);
}

SharedString::SharedString(const SharedString& other)
    : m_Chars(nullptr)
{
    Assign(other);
}

SharedString::SharedString(SharedString&& other) noexcept
    : m_Chars(other.m_Chars)
{
    // The source must stop pointing at the block, because the reference moved without a change of
    // count.
    other.m_Chars = GetCommonEmptyString();
}

SharedString::~SharedString()
{
    Release();
}

SharedString& SharedString::operator=(const SharedString& other)
{
    Assign(other);
    return *this;
}

SharedString& SharedString::operator=(SharedString&& other) noexcept
{
    // On self-assignment, Release could free the very block about to be taken.
    if (this != &other)
    {
        Release();
        m_Chars = other.m_Chars;
        other.m_Chars = GetCommonEmptyString();
    }
    return *this;
}

uint32_t* SharedString::Header() const
{
    return reinterpret_cast<uint32_t*>(const_cast<char*>(m_Chars) - kHeaderSize);
}

bool SharedString::IsCommonString() const
{
    return IsCommonStringPointer(m_Chars);
}

void SharedString::SetCString(const char* text, MemLabelIdentifier label)
{
    if (text == nullptr)
    {
        text = "";
    }
    // The new value is made before the old one is released: the text may live in the old block.
    const char* chars = FindCommon(text);
    if (chars == nullptr)
    {
        size_t length = std::strlen(text);
        char* block = static_cast<char*>(MemAllocLabelled(length + kHeaderSize + 1, label, 16, "", __LINE__));
        if (block == nullptr)
        {
            chars = GetCommonEmptyString(); // the memory manager has reported
        }
        else
        {
            // A label of value 5 gives 0x00050001: label 5, one reference.
            uint32_t header = 1u | (static_cast<uint32_t>(label) << 16);
            std::memcpy(block, &header, kHeaderSize);
            std::memcpy(block + kHeaderSize, text, length + 1);
            chars = block + kHeaderSize;
        }
    }
    Release();
    m_Chars = chars;
}

void SharedString::Assign(const SharedString& other)
{
    // Equal pointers already hold their own references, so self-assignment ends here. Copying a
    // released string into a new one also ends here and leaves it null.
    if (m_Chars == other.m_Chars)
    {
        return;
    }
    if (other.IsHeapString())
    {
        Retain(other.Header());
    }
    Release();
    m_Chars = other.m_Chars;
}

void SharedString::Release()
{
    if (IsHeapString())
    {
        uint32_t* header = Header();
        // The label is read before Drop, since once this reference is gone another thread may free
        // the block.
        MemLabelIdentifier label = static_cast<MemLabelIdentifier>(std::atomic_ref<uint32_t>(*header).load() >> 16);
        if (Drop(header))
        {
            MemFreeLabelled(header, label);
        }
    }
    m_Chars = nullptr;
}

void SharedString::Clear()
{
    Release();
    m_Chars = GetCommonEmptyString();
}

uint32_t SharedString::GetRefCount() const
{
    if (!IsHeapString())
    {
        return 0;
    }
    return std::atomic_ref<uint32_t>(*Header()).load() & 0xFFFF;
}

MemLabelIdentifier SharedString::GetHeapLabel() const
{
    if (!IsHeapString())
    {
        return kMemDefault;
    }
    return static_cast<MemLabelIdentifier>(std::atomic_ref<uint32_t>(*Header()).load() >> 16);
}

bool SharedString::operator==(const SharedString& other) const
{
    // Texts in different blocks can still be equal, so differing pointers fall back to comparing
    // bytes.
    return m_Chars == other.m_Chars || std::strcmp(c_str(), other.c_str()) == 0;
}

bool SharedString::operator==(const char* text) const
{
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

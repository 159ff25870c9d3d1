#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// The engine's strings: the standard string over the engine allocator. The memory label is a
// property of the type, so every copy of one variant allocates and frees under the same label.
// The capitalised members are the names engine code uses for the standard operations.
template <MemLabelIdentifier Label>
class LabelledString : public std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label, 16>>
{
public:
    using Base = std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label, 16>>;
    using Base::Base;
    using Base::operator=;

    static constexpr MemLabelIdentifier kLabel = Label;

    LabelledString() = default;
    LabelledString(const LabelledString&) = default;
    LabelledString(LabelledString&&) noexcept = default;
    LabelledString& operator=(const LabelledString&) = default;
    LabelledString& operator=(LabelledString&&) noexcept = default;

    // The standard operations (concatenation, substr) hand back the base type; take it back.
    LabelledString(const Base& other)
        : Base(other)
    {
    }

    LabelledString(Base&& other) noexcept
        : Base(std::move(other))
    {
    }

    LabelledString& Assign(const char* first, const char* last)
    {
        this->assign(first, last);
        return *this;
    }

    LabelledString& Assign(const char* text, size_t length)
    {
        this->assign(text, length);
        return *this;
    }

    // The copy's storage comes from this string's own label, whatever the source's variant.
    template <MemLabelIdentifier Other>
    LabelledString& CopyAssign(const LabelledString<Other>& other)
    {
        if (static_cast<const void*>(&other) != static_cast<const void*>(this))
        {
            this->assign(other.data(), other.size());
        }
        return *this;
    }

    LabelledString& Append(const char* text, size_t length)
    {
        this->append(text, length);
        return *this;
    }

    LabelledString& Append(std::string_view text)
    {
        this->append(text.data(), text.size());
        return *this;
    }

    LabelledString& Append(char c)
    {
        this->push_back(c);
        return *this;
    }

    LabelledString& Append(size_t count, char c)
    {
        this->append(count, c);
        return *this;
    }

    void Resize(size_t count, char fill = '\0') { this->resize(count, fill); }

    template <MemLabelIdentifier Other>
    bool Equals(const LabelledString<Other>& other) const
    {
        return this->size() == other.size() && std::memcmp(this->data(), other.data(), this->size()) == 0;
    }

    bool Equals(std::string_view other) const { return std::string_view(*this) == other; }

    // Standard comparison: negative, zero or positive.
    int Compare(const char* text) const { return this->compare(text); }

    static LabelledString Concat(const LabelledString& a, const LabelledString& b)
    {
        LabelledString result;
        result.reserve(a.size() + b.size());
        result.append(a).append(b);
        return result;
    }

    static LabelledString ConcatCString(const LabelledString& a, const char* b)
    {
        LabelledString result;
        size_t length = std::strlen(b);
        result.reserve(a.size() + length);
        result.append(a).append(b, length);
        return result;
    }

    // Only the ASCII letters A to Z are lowered; other bytes (UTF-8 included) stay as they are.
    LabelledString ToLower() const
    {
        LabelledString result(*this);
        for (char& c : result)
        {
            if (c >= 'A' && c <= 'Z')
            {
                c = static_cast<char>(c + ('a' - 'A'));
            }
        }
        return result;
    }
};

using EngineString = LabelledString<kMemString>;
using TempString = LabelledString<kMemTempAlloc>;
using FileString = LabelledString<kMemFile>;
using StaticString = LabelledString<kMemStaticString>;

template <MemLabelIdentifier Label>
struct std::hash<LabelledString<Label>>
{
    size_t operator()(const LabelledString<Label>& s) const noexcept
    {
        return std::hash<std::string_view>()(std::string_view(s));
    }
};

#pragma once

#include <cstddef>
#include <cstdint>

// The static buffer of common type and field names. Serialized type trees refer to a name by its
// offset in this buffer, so its content and order are fixed. Names here are never counted or freed.
constexpr size_t kCommonStringsSize = 1043;
constexpr uint32_t kCommonEmptyStringOffset = 1042; // the final zero serves as the empty string
extern const char CommonStrings[kCommonStringsSize];

inline const char* GetCommonEmptyString()
{
    return CommonStrings + kCommonEmptyStringOffset;
}

inline bool IsCommonStringPointer(const char* text)
{
    return text >= CommonStrings && text < CommonStrings + kCommonStringsSize;
}

// The name at an offset, or null when the offset is not the start of a name.
const char* GetCommonStringAtOffset(uint32_t offset);

// The table of common strings: 19 buckets of (hash, pointer) pairs over the buffer.
class InternedStringTable
{
public:
    static constexpr uint32_t kBucketCount = 19;

    InternedStringTable();
    ~InternedStringTable();
    InternedStringTable(const InternedStringTable&) = delete;
    InternedStringTable& operator=(const InternedStringTable&) = delete;

    // Null for null; the text itself when it points into the buffer; otherwise the equal common
    // string, or null when there is none.
    const char* Find(const char* text) const;

    static uint32_t Hash(const char* text);

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    Entry* m_Buckets[kBucketCount];
    uint32_t m_BucketSizes[kBucketCount];
};

// Built by a start-up callback of order 0 and freed by its clean-up callback; null outside that time.
const InternedStringTable* GetInternedStringTable();

// The offset of a common string equal to the text, or -1.
int32_t GetCommonStringOffset(const char* text);

/*
 * Holds the fixed buffer of common names and translates between a text, its pointer in the buffer
 * and its offset. A hash table over the buffer is built by a start-up callback and serves the
 * lookups by text; until it exists, GetCommonStringOffset walks the buffer instead. The table's
 * entries point into the buffer, so only the bucket arrays are allocated. The last byte doubles as
 * the empty string and is left out of the table, so it gets its own handling.
 */
#include "Runtime/Core/Utilities/CommonStrings.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <atomic>
#include <cstring>

// clang-format off
const char CommonStrings[kCommonStringsSize] =
    "AABB\0" // 0
    "AnimationClip\0" // 5
    "AnimationCurve\0" // 19
    "AnimationState\0" // 34
    "Array\0" // 49
    "Base\0" // 55
    "BitField\0" // 60
    "bitset\0" // 69
    "bool\0" // 76
    "char\0" // 81
    "ColorRGBA\0" // 86
    "Component\0" // 96
    "data\0" // 106
    "deque\0" // 111
    "double\0" // 117
    "dynamic_array\0" // 124
    "FastPropertyName\0" // 138
    "first\0" // 155
    "float\0" // 161
    "Font\0" // 167
    "GameObject\0" // 172
    "Generic Mono\0" // 183
    "GradientNEW\0" // 196
    "GUID\0" // 208
    "GUIStyle\0" // 213
    "int\0" // 222
    "list\0" // 226
    "long long\0" // 231
    "map\0" // 241
    "Matrix4x4f\0" // 245
    "MdFour\0" // 256
    "MonoBehaviour\0" // 263
    "MonoScript\0" // 277
    "m_ByteSize\0" // 288
    "m_Curve\0" // 299
    "m_EditorClassIdentifier\0" // 307
    "m_EditorHideFlags\0" // 331
    "m_Enabled\0" // 349
    "m_ExtensionPtr\0" // 359
    "m_GameObject\0" // 374
    "m_Index\0" // 387
    "m_IsArray\0" // 395
    "m_IsStatic\0" // 405
    "m_MetaFlag\0" // 416
    "m_Name\0" // 427
    "m_ObjectHideFlags\0" // 434
    "m_PrefabInternal\0" // 452
    "m_PrefabParentObject\0" // 469
    "m_Script\0" // 490
    "m_StaticEditorFlags\0" // 499
    "m_Type\0" // 519
    "m_Version\0" // 526
    "Object\0" // 536
    "pair\0" // 543
    "PPtr<Component>\0" // 548
    "PPtr<GameObject>\0" // 564
    "PPtr<Material>\0" // 581
    "PPtr<MonoBehaviour>\0" // 596
    "PPtr<MonoScript>\0" // 616
    "PPtr<Object>\0" // 633
    "PPtr<Prefab>\0" // 646
    "PPtr<Sprite>\0" // 659
    "PPtr<TextAsset>\0" // 672
    "PPtr<Texture>\0" // 688
    "PPtr<Texture2D>\0" // 702
    "PPtr<Transform>\0" // 718
    "Prefab\0" // 734
    "Quaternionf\0" // 741
    "Rectf\0" // 753
    "RectInt\0" // 759
    "RectOffset\0" // 767
    "second\0" // 778
    "set\0" // 785
    "short\0" // 789
    "size\0" // 795
    "SInt16\0" // 800
    "SInt32\0" // 807
    "SInt64\0" // 814
    "SInt8\0" // 821
    "staticvector\0" // 827
    "string\0" // 840
    "TextAsset\0" // 847
    "TextMesh\0" // 857
    "Texture\0" // 866
    "Texture2D\0" // 874
    "Transform\0" // 884
    "TypelessData\0" // 894
    "UInt16\0" // 907
    "UInt32\0" // 914
    "UInt64\0" // 921
    "UInt8\0" // 928
    "unsigned int\0" // 934
    "unsigned long long\0" // 947
    "unsigned short\0" // 966
    "vector\0" // 981
    "Vector2f\0" // 988
    "Vector3f\0" // 997
    "Vector4f\0" // 1006
    "m_ScriptingClassIdentifier\0" // 1015
    ;
// clang-format on

static_assert(sizeof(CommonStrings) == kCommonStringsSize);

const char* GetCommonStringAtOffset(uint32_t offset)
{
    if (offset >= kCommonStringsSize)
    {
        return nullptr;
    }
    // A name starts at 0 or right after a zero. Offset 5 passes because byte 4 ends "AABB", while
    // 6 lies inside "AnimationClip" and gives null. Offset 1042 passes too and yields the empty
    // string.
    if (offset != 0 && CommonStrings[offset - 1] != '\0')
    {
        return nullptr;
    }
    return CommonStrings + offset;
}

uint32_t InternedStringTable::Hash(const char* text)
{
    uint32_t h = 0;
    // Reading unsigned bytes keeps characters above 127 from being sign-extended into the hash.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        uint32_t t = 16 * h + *p;
        // The multiplication places the top four bits of t at bit 28 and at bit 4. The XOR thus
        // clears the top and folds it into the low byte, so h stays below 2^28 and 16 * h cannot
        // overflow. "AABB" gives 0x41, 0x451, 0x4552 and 0x45562, which is bucket 9 of 19.
        h = t ^ ((t >> 28) * 0x10000010u);
    }
    return h;
}

InternedStringTable::InternedStringTable()
{
    uint32_t counts[kBucketCount] = {};
    // First of two passes: it counts the names per bucket so that each array can be allocated at
    // its exact size. Both passes must cover the same range, or the second would write past an
    // array.
    for (const char* p = CommonStrings; p < CommonStrings + kCommonEmptyStringOffset; p += std::strlen(p) + 1)
    {
        ++counts[Hash(p) % kBucketCount];
    }
    for (uint32_t b = 0; b < kBucketCount; ++b)
    {
        // An empty bucket still gets room for one entry, so the request is never for zero bytes.
        m_Buckets[b] = static_cast<Entry*>(VORLA_MALLOC(kMemString, (counts[b] == 0 ? 1 : counts[b]) * sizeof(Entry)));
        m_BucketSizes[b] = 0;
    }
    for (const char* p = CommonStrings; p < CommonStrings + kCommonEmptyStringOffset; p += std::strlen(p) + 1)
    {
        uint32_t hash = Hash(p);
        uint32_t b = hash % kBucketCount;
        // The bucket size doubles as the write position and ends at the value counted above.
        m_Buckets[b][m_BucketSizes[b]++] = Entry{hash, p};
    }
}

InternedStringTable::~InternedStringTable()
{
    for (Entry* bucket : m_Buckets)
    {
        VORLA_FREE(kMemString, bucket);
    }
}

const char* InternedStringTable::Find(const char* text) const
{
    if (text == nullptr)
    {
        return nullptr;
    }
    // A pointer into the buffer comes back unchanged without hashing, even if it points to the
    // middle of a name.
    if (IsCommonStringPointer(text))
    {
        return text;
    }
    uint32_t hash = Hash(text);
    uint32_t b = hash % kBucketCount;
    for (uint32_t i = 0; i < m_BucketSizes[b]; ++i)
    {
        const Entry& entry = m_Buckets[b][i];
        // Comparing the stored hash first spares most string comparisons; strcmp then settles
        // equal hashes.
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
        {
            return entry.text;
        }
    }
    return nullptr;
}

namespace
{
// Read by shared strings on any thread; written only by the start-up and clean-up callbacks.
std::atomic<InternedStringTable*> g_InternedStrings{nullptr};

void CreateInternedStringTable()
{
    if (g_InternedStrings.load() == nullptr)
    {
        g_InternedStrings.store(new InternedStringTable());
    }
}

void DestroyInternedStringTable()
{
    // The pointer becomes null before the table is deleted, and a repeated call deletes null,
    // which does nothing. Table pointers fetched earlier are invalid afterwards.
    delete g_InternedStrings.exchange(nullptr);
}

RegisterInitCallbacksOnLoad g_RegisterInternedStrings(CreateInternedStringTable, DestroyInternedStringTable, 0);
} // namespace

const InternedStringTable* GetInternedStringTable()
{
    // Acquire pairs with the store in CreateInternedStringTable, so a thread that sees the pointer
    // also sees the filled buckets.
    return g_InternedStrings.load(std::memory_order_acquire);
}

int32_t GetCommonStringOffset(const char* text)
{
    const InternedStringTable* table = GetInternedStringTable();
    const char* found = nullptr;
    if (table != nullptr)
    {
        found = table->Find(text);
    }
    else if (text != nullptr)
    {
        // Before start-up: a plain walk over the buffer gives the same answer.
        for (const char* p = CommonStrings; p < CommonStrings + kCommonEmptyStringOffset; p += std::strlen(p) + 1)
        {
            if (std::strcmp(p, text) == 0)
            {
                found = p;
                break;
            }
        }
    }
    if (found == nullptr)
    {
        // The table and the walk both leave out the empty string, so it is mapped here to 1042.
        // Null and unknown texts give -1.
        return text != nullptr && *text == '\0' ? static_cast<int32_t>(kCommonEmptyStringOffset) : -1;
    }
    // Find returns a pointer into the buffer, so the difference is the offset: "Array" gives 49.
    return static_cast<int32_t>(found - CommonStrings);
}

/*
 * Interns shader property names as integer ids under one mutex. A new name is first looked up in
 * the built-in tables, which give a tagged id; otherwise it takes the next ordinary number.
 * Cleanup drops the table and advances a generation counter, which cached names compare with their
 * own to learn that their id must be fetched again.
 */
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace
{
const char* const kNotInitializedName = "<noninit>";

// Loading threads intern the property names of the material records they read, so the table is
// locked. Names are copied into the map's keys, which stay put until Cleanup.
struct PropertyNameTable
{
    std::map<std::string, int32_t, std::less<>> ids;
    // These pointers refer to the key strings in ids. Map nodes do not move on insertion, so they
    // hold until the table is freed.
    std::vector<const char*> names; // entry n: the text of ordinary id n
};

std::mutex g_Mutex;
std::unique_ptr<PropertyNameTable> g_Table;
std::atomic<uint32_t> g_TableGeneration{0};

// The tables are asked in the order vector, matrix, texture, and the first hit decides the tag.
// Vector index 36 gives 0x40000024.
int32_t BuiltinIdOf(const char* name)
{
    int index = -1;
    if (GetBuiltinVectorIndex(name, &index))
    {
        return int32_t(FastPropertyName::kVectorTag | uint32_t(index));
    }
    if (GetBuiltinMatrixIndex(name, &index))
    {
        return int32_t(FastPropertyName::kMatrixTag | uint32_t(index));
    }
    if (GetBuiltinTextureIndex(name, &index))
    {
        return int32_t(FastPropertyName::kTextureTag | uint32_t(index));
    }
    return FastPropertyName::kNotInitialized;
}
} // namespace

int32_t FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = kNotInitialized;
        return index;
    }
    // Held from the search to the insertion, so two threads bringing the same new name get one id.
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Table == nullptr)
    {
        InitBuiltinParamNames();
        g_Table = std::make_unique<PropertyNameTable>();
    }
    const auto found = g_Table->ids.find(std::string_view(name));
    if (found != g_Table->ids.end())
    {
        index = found->second;
        return index;
    }
    int32_t id = BuiltinIdOf(name);
    const bool ordinary = id == kNotInitialized;
    if (ordinary)
    {
        // The next id is the current length of names, so the push below must follow for id and
        // position to agree.
        id = int32_t(g_Table->names.size());
    }
    const auto inserted = g_Table->ids.emplace(std::string(name), id).first;
    if (ordinary)
    {
        // The pointer has to come from the stored key, since the caller's text may not outlive the
        // call.
        g_Table->names.push_back(inserted->first.c_str());
    }
    index = id;
    return index;
}

const char* FastPropertyName::GetName(int32_t id)
{
    // This test must precede the tag switch: -1 has both top bits set and would pass for a texture
    // id.
    if (id == kNotInitialized)
    {
        return kNotInitializedName;
    }
    const uint32_t tag = uint32_t(id) & kTagMask;
    const int builtin = int(uint32_t(id) & kIndexMask);
    const char* name = nullptr;
    switch (tag)
    {
        case kVectorTag:
            name = GetBuiltinVectorName(builtin);
            break;
        case kMatrixTag:
            name = GetBuiltinMatrixName(builtin);
            break;
        case kTextureTag:
            name = GetBuiltinTextureName(builtin);
            break;
        default:
        {
            std::lock_guard<std::mutex> lock(g_Mutex);
            if (g_Table != nullptr && size_t(id) < g_Table->names.size())
            {
                name = g_Table->names[size_t(id)];
            }
            break;
        }
    }
    return name != nullptr ? name : kNotInitializedName;
}

uint32_t FastPropertyName::HashName(const char* name)
{
    return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

// Hashes each interned name again on every call, so the cost grows with the table. It never
// interns: a name not seen before cannot be found.
int32_t FastPropertyName::InitFromHash(uint32_t hash)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Table == nullptr)
    {
        return kNotInitialized;
    }
    int32_t id = kNotInitialized;
    for (const auto& entry : g_Table->ids)
    {
        if (HashName(entry.first.c_str()) == hash)
        {
            id = entry.second;
        }
    }
    return id;
}

void FastPropertyName::Cleanup()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Table.reset();
    g_TableGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint32_t FastPropertyName::TableGeneration()
{
    return g_TableGeneration.load(std::memory_order_relaxed);
}

FastPropertyName CachedPropertyName::Get() const
{
    // The generation's top bit marks an interned entry, so generation 0 still differs from "never".
    constexpr uint64_t kInternedBit = uint64_t(1) << 63;
    // Read before interning. If a Cleanup falls in between, the entry is stored under the older
    // generation and the next call interns again.
    const uint64_t generation = (uint64_t(FastPropertyName::TableGeneration()) << 32) | kInternedBit;
    const uint64_t kept = m_Interned.load(std::memory_order_acquire);
    if ((kept & ~uint64_t(0xFFFFFFFFu)) == generation)
    {
        return FastPropertyName::FromIndex(int32_t(uint32_t(kept)));
    }
    const FastPropertyName name(m_Text);
    // Generation and id share one atomic word, so a reader never pairs an id with another
    // generation: generation 2 and id 5 give 0x8000000200000005. The cast to uint32_t stops a
    // negative id from spreading into the high half.
    m_Interned.store(generation | uint64_t(uint32_t(name.index)), std::memory_order_release);
    return name;
}

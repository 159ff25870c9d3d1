/*
 * Keeps native texture values in a dense_hash_map keyed by texture id, behind a ready flag. The
 * first Register sets the map up through Initialize; until then lookups return 0 and Unregister
 * does nothing.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
constexpr int64_t kEmptyKey = -1;
constexpr int64_t kDeletedKey = -2;

// Texture ids are consecutive; mixing spreads them over the buckets.
struct TextureIdHash
{
    size_t operator()(int64_t key) const
    {
        uint64_t x = uint64_t(key);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        // Buckets are picked from the low bits, so the product's high bits are folded down into
        // them.
        x ^= x >> 33;
        return size_t(x);
    }
};
} // namespace

struct TextureIdMap::Table
{
    google::dense_hash_map<int64_t, uint64_t, TextureIdHash> map;
    bool ready = false;
};

TextureIdMap::TextureIdMap()
    : m_Table(std::make_unique<Table>())
{
}

TextureIdMap::~TextureIdMap() = default;

void TextureIdMap::Initialize()
{
    if (m_Table->ready)
    {
        return;
    }
    // The map needs its empty key before any insert or find, and its deleted key before erase;
    // neither value can serve as an id.
    m_Table->map.set_empty_key(kEmptyKey);
    m_Table->map.set_deleted_key(kDeletedKey);
    m_Table->ready = true;
}

bool TextureIdMap::IsReady() const
{
    return m_Table->ready;
}

void TextureIdMap::Register(TextureID id, uint64_t native)
{
    Initialize();
    m_Table->map[int64_t(id)] = native;
}

void TextureIdMap::Unregister(TextureID id)
{
    if (m_Table->ready)
    {
        m_Table->map.erase(int64_t(id));
    }
}

uint32_t TextureIdMap::Lookup(TextureID id) const
{
    if (!m_Table->ready)
    {
        return 0;
    }
    const auto found = m_Table->map.find(int64_t(id));
    // Keeps the low half: 0x100000005 comes back as 5, while LookupValue returns it whole.
    return found != m_Table->map.end() ? uint32_t(found->second) : 0u;
}

uint64_t TextureIdMap::LookupValue(TextureID id) const
{
    if (!m_Table->ready)
    {
        return 0;
    }
    const auto found = m_Table->map.find(int64_t(id));
    return found != m_Table->map.end() ? uint64_t(found->second) : 0u;
}

size_t TextureIdMap::GetEntryCount() const
{
    // Erased slots still holding the deleted key are not counted.
    return m_Table->map.size();
}

size_t TextureIdMap::GetBucketCount() const
{
    return m_Table->map.bucket_count();
}

TextureIdMap& GetTextureIdMap()
{
    static TextureIdMap map;
    return map;
}

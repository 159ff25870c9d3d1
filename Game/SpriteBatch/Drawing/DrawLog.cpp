/*
 * Keeps two frames of draw records and reduces a frame to one 64-bit number. Hash feeds the
 * records in order through one running FNV-1a state, so reordering draws changes the result as
 * much as changing a value.
 */
#include "Game/SpriteBatch/Drawing/DrawLog.h"

#include <cstring>

namespace Game
{
namespace
{
class Fnv
{
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            m_Hash = (m_Hash ^ bytes[i]) * 1099511628211ull;
        }
    }

    template <class T>
    void Value(const T& value)
    {
        Bytes(&value, sizeof(value));
    }

    // The length goes in first so neighbouring strings cannot run together: "ab" then "c" hashes
    // differently from "a" then "bc".
    void Text(const std::string& text)
    {
        Value(text.size());
        Bytes(text.data(), text.size());
    }

    uint64_t Result() const { return m_Hash; }

private:
    uint64_t m_Hash = 14695981039346656037ull;
};
} // namespace

void DrawLog::NextFrame()
{
    // Swapping hands over the records without copying; the clear then drops those of two frames
    // ago.
    m_Last.swap(m_Current);
    m_Current.clear();
}

uint64_t DrawLog::Hash(const std::vector<DrawRecord>& records)
{
    Fnv fnv;
    for (const DrawRecord& r : records)
    {
        fnv.Value(r.kind);
        fnv.Value(r.run);
        fnv.Value(r.sortMode);
        fnv.Text(r.material);
        fnv.Value(r.materialType);
        fnv.Text(r.texture);
        fnv.Value(r.position);
        fnv.Value(r.frame);
        fnv.Value(r.color);
        fnv.Value(r.rotation);
        fnv.Value(r.origin);
        fnv.Value(r.scale);
        fnv.Value(r.effects);
        fnv.Value(r.layer);
        fnv.Text(r.text);
        fnv.Value(r.fontSize);
    }
    return fnv.Result();
}
} // namespace Game

/*
 * Answers look-ups in a scene's baked lighting records: from system hash or renderer id to system,
 * atlas, renderer or terrain chunk. Records refer to each other by index, and each such step goes
 * through a bounds-checked accessor, so a broken link ends in null, an empty hash, zero or false.
 * Renderer look-ups use a hash table that BuildRendererLookup must fill beforehand and refill when
 * the renderer array changes; system and terrain look-ups scan their arrays directly. Returned
 * pointers refer into the mapping's vectors and last only as long as those are not changed.
 */
#include "Runtime/Lighting/EnlightenSceneMapping.h"

#include "Runtime/Renderers/BaseRenderer.h"

#include <algorithm>
#include <bit>

namespace
{
// Null for a negative index or one past the end, so -1 can be passed in as "not found". The 64-bit
// index leaves room for sums of 32-bit values.
template <class T>
const T* At(const std::vector<T>& records, int64_t index)
{
    return index >= 0 && index < int64_t(records.size()) ? &records[size_t(index)] : nullptr;
}

// The slot of m_RendererSlots where the probe for a renderer id starts: the id's Fibonacci hash, its
// top bits spread over the table (the product's top bits: ids handed out at a fixed step land evenly
// spread, where lower bits collide as random ones would).
size_t RendererSlotOf(int32_t instanceID, size_t mask)
{
    // With 16 slots the mask is 15, which has 60 leading zeros, so the shift keeps the top 4 bits:
    // a slot from 0 to 15. The cast to uint32_t stops a negative id from being sign-extended. The
    // mask must not be 0, as that would shift by 64.
    return size_t((uint64_t(uint32_t(instanceID)) * 0x9E3779B97F4A7C15ull) >> std::countl_zero(uint64_t(mask)));
}

// The renderer a terrain entry names: the one at its first system's renderer index.
const EnlightenRendererInformation* TerrainRenderer(const EnlightenSceneMapping& mapping,
                                                    const EnlightenTerrainChunksInformation& terrain)
{
    const EnlightenSystemInformation* first = At(mapping.m_Systems, terrain.firstSystemId);
    return first != nullptr ? At(mapping.m_Renderers, int64_t(first->rendererIndex)) : nullptr;
}
} // namespace

// Linear scan; if two systems share a hash, the lower index wins.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].inputSystemHash.hash == inputSystemHash)
        {
            return int32_t(i);
        }
    }
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystemInformation(const Hash128& inputSystemHash) const
{
    return At(m_Systems, FindSystemIndex(inputSystemHash));
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlasInformation(const EnlightenSystemInformation* system) const
{
    return system != nullptr ? At(m_SystemAtlases, system->atlasIndex) : nullptr;
}

// Prepares the sorted id list and the open-addressing table made from it. Until this has run,
// FindRendererInformation finds nothing.
void EnlightenSceneMapping::BuildRendererLookup()
{
    std::vector<std::pair<int32_t, int32_t>> lookup;
    lookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        lookup.emplace_back(m_Renderers[i].renderer.GetInstanceID(), int32_t(i));
    }
    // Stable sorting keeps equal ids in array order, so the removal that follows keeps the first
    // record. Ids 7, 3, 7 sort to (3,1), (7,0), (7,2), and (7,2) is dropped.
    std::stable_sort(lookup.begin(), lookup.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lookup.erase(
        std::unique(lookup.begin(), lookup.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        lookup.end());
    m_RendererLookup = std::move(lookup);

    size_t slots = 16;
    // Keeps the table at most half full: 8 ids fit in 16 slots, 9 need 32. The size stays a power
    // of two, so the mask can wrap the probe, and the free slots guarantee that a probe ends.
    while (slots < m_RendererLookup.size() * 2)
    {
        slots *= 2;
    }
    // An index of -1 marks a free slot; the id cannot, because 0 might be looked up too.
    m_RendererSlots.assign(slots, {0, -1});
    const size_t mask = slots - 1;
    for (const std::pair<int32_t, int32_t>& entry : m_RendererLookup)
    {
        size_t slot = RendererSlotOf(entry.first, mask);
        // On a collision the entry moves to the next free slot, wrapping at the end. The look-up
        // must step the same way or it would miss entries.
        while (m_RendererSlots[slot].second >= 0)
        {
            slot = (slot + 1) & mask;
        }
        m_RendererSlots[slot] = entry;
    }
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::FindSystemAtlasInformation(const Hash128& inputSystemHash) const
{
    return GetSystemAtlasInformation(FindSystemInformation(inputSystemHash));
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    // An empty slot table has no valid mask, so it must not reach the probe.
    if (m_RendererLookup.empty() || m_RendererSlots.empty())
    {
        return nullptr;
    }
    const size_t mask = m_RendererSlots.size() - 1;
    for (size_t slot = RendererSlotOf(rendererInstanceID, mask);; slot = (slot + 1) & mask)
    {
        const std::pair<int32_t, int32_t>& entry = m_RendererSlots[slot];
        // A free slot ends the search: had the id been inserted, it would sit no later than here.
        if (entry.second < 0)
        {
            return nullptr;
        }
        if (entry.first == rendererInstanceID)
        {
            // The lookup may be older than the array it indexes (a mapping changed in code).
            return At(m_Renderers, entry.second);
        }
    }
}

Hash128 EnlightenSceneMapping::GetInstanceHash(int32_t instanceID) const
{
    int32_t firstSystemId = 0;
    // Terrains are tried first; their hash comes from the renderer of their first chunk system.
    // The chunk counts are not needed, hence the null pointers.
    if (FindTerrainChunks(instanceID, firstSystemId, nullptr, nullptr))
    {
        const EnlightenRendererInformation* terrain = GetRendererInformationForSystem(firstSystemId);
        return terrain != nullptr ? terrain->instanceHash.hash : Hash128();
    }
    const EnlightenRendererInformation* renderer = FindRendererInformation(instanceID);
    return renderer != nullptr ? renderer->instanceHash.hash : Hash128();
}

Hash128 EnlightenSceneMapping::GetInputSystemHashForRenderer(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* renderer = FindRendererInformation(rendererInstanceID);
    const EnlightenSystemInformation* system = renderer != nullptr ? At(m_Systems, renderer->systemId) : nullptr;
    return system != nullptr ? system->inputSystemHash.hash : Hash128();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformationForSystem(int32_t systemIndex) const
{
    const EnlightenSystemInformation* system = At(m_Systems, systemIndex);
    return system != nullptr ? At(m_Renderers, int64_t(system->rendererIndex)) : nullptr;
}

uint32_t EnlightenSceneMapping::GetSystemRendererSize(int32_t systemIndex) const
{
    const EnlightenSystemInformation* system = At(m_Systems, systemIndex);
    return system != nullptr ? system->rendererSize : 0;
}

// The outputs are written only when a terrain is found, and either count pointer may be null.
bool EnlightenSceneMapping::FindTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystemId, int32_t* chunksX,
                                              int32_t* chunksY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* renderer = TerrainRenderer(*this, terrain);
        if (renderer != nullptr && renderer->renderer.GetInstanceID() == terrainInstanceID)
        {
            firstSystemId = terrain.firstSystemId;
            if (chunksX != nullptr)
            {
                *chunksX = terrain.numChunksInX;
            }
            if (chunksY != nullptr)
            {
                *chunksY = terrain.numChunksInY;
            }
            return true;
        }
    }
    return false;
}

// Matches only a terrain's first system; the hash of any later chunk gives false and leaves the
// counts untouched.
bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksX,
                                                  int32_t& chunksY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenSystemInformation* first = At(m_Systems, terrain.firstSystemId);
        if (first != nullptr && first->inputSystemHash.hash == inputSystemHash)
        {
            chunksX = terrain.numChunksInX;
            chunksY = terrain.numChunksInY;
            return true;
        }
    }
    return false;
}

// Unlike GetTerrainChunkCounts, searches all chunks of the terrain, and returns the part of the
// terrain's UV square that the matching chunk covers.
bool EnlightenSceneMapping::GetTerrainChunkUVScaleOffset(int32_t terrainInstanceID, const Hash128& inputSystemHash,
                                                         Vector4f& scaleOffset) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* renderer = TerrainRenderer(*this, terrain);
        const int64_t nx = terrain.numChunksInX;
        const int64_t ny = terrain.numChunksInY;
        // Counts below 1 are skipped here, before they are used as divisors.
        if (renderer == nullptr || renderer->renderer.GetInstanceID() != terrainInstanceID || nx < 1 || ny < 1)
        {
            continue;
        }
        for (int64_t j = 0; j < nx * ny; ++j)
        {
            const EnlightenSystemInformation* chunk = At(m_Systems, int64_t(terrain.firstSystemId) + j);
            if (chunk == nullptr)
            {
                // The first system is known to exist, so a missing chunk means the array has ended
                // and later ones would be missing too. The search goes on with the next terrain
                // entry.
                break;
            }
            if (chunk->inputSystemHash.hash == inputSystemHash)
            {
                const float scaleX = 1.0f / float(nx);
                const float scaleY = 1.0f / float(ny);
                // Chunks are stored row by row along x. With 4 by 2 chunks, j = 6 is column 2, row
                // 1, giving scale (0.25, 0.5) and offset (0.5, 0.5).
                scaleOffset = Vector4f(scaleX, scaleY, float(j % nx) * scaleX, float(j / nx) * scaleY);
                return true;
            }
        }
    }
    return false;
}

// Returns the record's scale and offset as they are, unless the renderer's lightmap UVs already
// carry its own tiling. In that case the tiling is divided out, so that applying the result to
// those UVs lands on the same point.
Vector4f CalculateDynamicLightmapST(const BaseRenderer* renderer, const EnlightenRendererInformation& record)
{
    const Vector4f& st = record.dynamicLightmapSTInSystem;
    if (renderer == nullptr || !renderer->LightmapUVsCarryDynamicTiling())
    {
        return st;
    }
    const Vector4f& own = renderer->GetLightmapST(1);
    const float inverseX = 1.0f / own.x;
    const float inverseY = 1.0f / own.y;
    // Per axis, with record scale 0.5 and offset 0.25 and own scale 2 and offset 0.5: the new
    // scale is 0.25 and the offset 0.25 - 0.5 * 0.25 = 0.125. UV 0.1 arrives as 0.7 and maps to
    // 0.3, the same as 0.1 * 0.5 + 0.25.
    return Vector4f(st.x * inverseX, st.y * inverseY, st.z - st.x * (own.z * inverseX),
                    st.w - st.y * (own.w * inverseY));
}

/*
 * Stores shadow maps by light ID in an ordered map, with their matrices and cascade values copied
 * into the entry. Find looks a light up, Insert adds it once, and Clear hands the textures back
 * before it drops the entries.
 */
#include "Runtime/Camera/ShadowMapCache.h"

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Textures/RenderBufferManager.h"

namespace
{
int32_t KeyOf(const ActiveLight* light)
{
    // A light whose ID is 0 shares its entry with the null light.
    return light != nullptr ? light->lightID : 0;
}
} // namespace

std::unique_ptr<ShadowMapCache> ShadowMapCache::Create()
{
    return std::make_unique<ShadowMapCache>();
}

void ShadowMapCache::Destroy(std::unique_ptr<ShadowMapCache>& cache)
{
    cache.reset();
}

const CachedShadowMap* ShadowMapCache::Find(const ActiveLight* light) const
{
    const auto found = m_Entries.find(KeyOf(light));
    // The pointer leads into the map itself: later inserts leave it valid, Clear does not.
    return found != m_Entries.end() ? &found->second : nullptr;
}

bool ShadowMapCache::Insert(const ShadowCascadeValues& cascades, const ActiveLight* light, RenderTexture* shadowMap,
                            const Matrix4x4f (&matrices)[4])
{
    CachedShadowMap entry;
    entry.shadowMap = shadowMap;
    for (int i = 0; i < 4; ++i)
    {
        entry.worldToShadow[i] = matrices[i];
    }
    entry.cascades = cascades;
    return m_Entries.emplace(KeyOf(light), entry).second;
}

void ShadowMapCache::Clear()
{
    for (const auto& [key, entry] : m_Entries)
    {
        if (entry.shadowMap != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(entry.shadowMap);
        }
    }
    m_Entries.clear();
}

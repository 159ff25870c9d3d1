#pragma once

// Each camera's record of the shadow maps already rendered during one of its renders, by light, so
// that a light looked up again by another pass reuses its map. The camera empties it at the end of
// every render, handing the maps back to the temporary render-texture pool. Main thread only.

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>
#include <map>
#include <memory>

class RenderTexture;
struct ActiveLight;

// The render loop's cascade values for a shadow map, kept unchanged.
struct ShadowCascadeValues
{
    Vector4f splitDistances = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t matrixCount = 0;
    Vector4f splitSpheres[4] = {};
    int32_t width = 0;
    int32_t height = 0;
};

struct CachedShadowMap
{
    // A temporary texture of the render-buffer pool.
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    ShadowCascadeValues cascades;
};

class ShadowMapCache
{
public:
    static std::unique_ptr<ShadowMapCache> Create();
    // Frees the entries without releasing their maps; null is accepted.
    static void Destroy(std::unique_ptr<ShadowMapCache>& cache);

    // The light's entry (a null light is key 0), or none.
    const CachedShadowMap* Find(const ActiveLight* light) const;
    // False when the light already has an entry: the first one stays, and the caller keeps `shadowMap`
    // (and releases it).
    bool Insert(const ShadowCascadeValues& cascades, const ActiveLight* light, RenderTexture* shadowMap,
                const Matrix4x4f (&matrices)[4]);
    // Releases every non-null map to the pool once, in key order, and empties the cache.
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }

private:
    std::map<int32_t, CachedShadowMap> m_Entries;
};

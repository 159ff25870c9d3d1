// The camera's per-render shadow-map cache: which entry a light keeps, and that every map goes
// back to the temporary pool exactly once.
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

namespace
{
class ShadowMapCacheTest : public testing::Test
{
protected:
    // The body runs before the members are destroyed, so the render buffer manager goes away while
    // the test device still exists.
    ~ShadowMapCacheTest() override { DestroyRenderBufferManager(); }

    // Each successful call raises the manager's taken count by one. The caller has to give the map
    // back unless a cache accepts it through Insert.
    RenderTexture* TakeMap() { return GetRenderBufferManager().GetTempBuffer(32, 32, 1, 0, 0, 0, 1); }

    // Sets just the id, since that is what the cache uses as its key.
    static ActiveLight LightWithID(int32_t id)
    {
        ActiveLight light;
        light.lightID = id;
        return light;
    }

    ScopedCurrentTestDevice device;
    Matrix4x4f matrices[4];
};
} // namespace

TEST_F(ShadowMapCacheTest, TheFirstMapOfALightStaysAndARefusedOneIsTheCallers)
{
    std::unique_ptr<ShadowMapCache> cache = ShadowMapCache::Create();
    // Read before the two maps are taken, so the count matches again only once both are back: the
    // second by hand, the first through Clear.
    const size_t takenBefore = GetRenderBufferManager().GetTakenCount();
    const ActiveLight light = LightWithID(7);
    RenderTexture* first = TakeMap();
    RenderTexture* second = TakeMap();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ShadowCascadeValues cascades;
    cascades.matrixCount = 2;
    cascades.splitSpheres[1] = Vector4f(1, 2, 3, 4);
    matrices[1].SetTranslate(Vector3f(5, 0, 0));
    EXPECT_TRUE(cache->Insert(cascades, &light, first, matrices));
    // Changed between the two inserts so that the lookup below can tell them apart: 2 means the
    // first entry was kept, 4 would mean the refused call had overwritten it.
    cascades.matrixCount = 4;
    EXPECT_FALSE(cache->Insert(cascades, &light, second, matrices));
    GetRenderBufferManager().ReleaseTempBuffer(second);

    const CachedShadowMap* found = cache->Find(&light);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shadowMap, first);
    EXPECT_EQ(found->cascades.matrixCount, 2);
    EXPECT_EQ(found->cascades.splitSpheres[1], Vector4f(1, 2, 3, 4));
    EXPECT_EQ(found->worldToShadow[1].GetPosition(), Vector3f(5, 0, 0));
    // Nothing was stored under key 0, which a null light maps to, so the lookup finds no entry.
    EXPECT_EQ(cache->Find(nullptr), nullptr);

    cache->Clear();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenBefore);
    EXPECT_EQ(cache->Find(&light), nullptr);
    // Takes the owning pointer and leaves it null, which is what makes the repeated call below a
    // null case.
    ShadowMapCache::Destroy(cache);
    ShadowMapCache::Destroy(cache); // a null cache is accepted
}

TEST_F(ShadowMapCacheTest, ClearingReleasesEachMapOnceAndANullLightIsKeyZero)
{
    ShadowMapCache cache;
    cache.Clear(); // empty: nothing to release
    const size_t takenBefore = GetRenderBufferManager().GetTakenCount();
    const ActiveLight zero = LightWithID(0);
    // A negative id is an ordinary key and does not collide with 0.
    const ActiveLight other = LightWithID(-3);
    EXPECT_TRUE(cache.Insert({}, nullptr, TakeMap(), matrices));
    EXPECT_FALSE(cache.Insert({}, &zero, TakeMap(), matrices)) << "the same key as a null light";
    EXPECT_TRUE(cache.Insert({}, &other, nullptr, matrices)) << "an entry without a map";
    EXPECT_EQ(cache.Find(&zero), cache.Find(nullptr));
    // Two maps are out, the stored one and the refused one; the entry inserted with a null map
    // adds nothing to the count.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenBefore + 2);
    // Has to cope with the entry that holds no map: that entry is dropped without a release, so
    // the count falls by one although two entries go.
    cache.Clear();
    // The refused map is still the test's; only the stored one went back.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), takenBefore + 1);
    EXPECT_EQ(cache.GetCount(), 0u);
}
